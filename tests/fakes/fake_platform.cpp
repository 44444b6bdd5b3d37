/*
 * Lets tests drive the door from memory: they queue keys and caller bytes, then look at the output
 * and register writes recorded here. Misuse of a closed line goes through ReportError, as do the
 * open failures a test asks for. The waiter ties the parts together, moving the clock to a
 * deadline only when no input is pending.
 */
#include "fakes/fake_platform.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/error_report.h"

namespace tunx::testing {

std::optional<std::string> FakeKeyboard::PollKey() { return keys_.TakeKey(); }

unsigned FakeKeyboard::TakeHotKeys() { return keys_.TakeHotKeys(); }

void FakeKeyboard::Type(const std::string& text) {
  for (char c : text) keys_.PushKey(std::string(1, c));
}

void FakeKeyboard::PressExtended(unsigned char scanCode) {
  // The count constructor keeps the leading 0; a string made from the literal "\0" would be empty.
  keys_.PushKey(std::string(1, '\0') + static_cast<char>(scanCode));
}

void FakeLine::Open(const std::string& text) {
  ++opens;
  openText = text;
  if (failOpen_ != 0) {
    // Cleared before reporting, since the handler may throw; the next open then succeeds either
    // way.
    const int code = failOpen_;
    failOpen_ = 0;
    ReportError(code);
    return;
  }
  open_ = true;
}

void FakeLine::Write(std::string_view bytes) {
  if (!open_) {
    ReportError(ErrorCode::kBadFileNameOrNumber);
    return;
  }
  sent.append(bytes);
  if (onWrite) onWrite(bytes);
}

bool FakeLine::CharWaiting() {
  if (!open_) {
    ReportError(ErrorCode::kBadFileNameOrNumber);
    return false;
  }
  return !incoming_.empty();
}

char FakeLine::ReadChar() {
  if (!open_) {
    ReportError(ErrorCode::kBadFileNameOrNumber);
    return '\0';
  }
  if (incoming_.empty()) return '\0';
  const char c = incoming_.front();
  incoming_.pop_front();
  return c;
}

void FakeLine::Receive(const std::string& bytes) { incoming_.insert(incoming_.end(), bytes.begin(), bytes.end()); }

std::uint8_t FakeUart::In(std::uint16_t address) {
  ++reads;
  const auto it = registers.find(address);
  return it == registers.end() ? 0 : it->second;
}

void FakeUart::Out(std::uint16_t address, std::uint8_t value) {
  writes.emplace_back(address, value);
  registers[address] = value;
}

void FakeUart::DropCarrier() {
  for (std::uint16_t status : {kFirstModemStatus, kOtherModemStatus}) registers[status] = static_cast<std::uint8_t>(registers[status] & ~kCarrierDetectBit);
  carrierDropped = true;
}

std::string FakeClock::TimeText() {
  // Wraps past midnight: 90061 seconds reads 01:01:01.
  const std::int64_t s = seconds % 86400;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(s / 3600),
                static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
  return text;
}

void FakeClock::Set(int hours, int minutes, int secs) { seconds = hours * 3600 + minutes * 60 + secs; }

void FakeWaiter::Wait(std::optional<std::int64_t> wakeAt) {
  ++waits;
  if (onWait) onWait();
  // Checked after onWait, so input queued by the hook ends this same wait with the clock unmoved.
  if (!keyboard_.Idle() || !line_.Idle()) return;
  // Wakes once per drop; otherwise later waits would keep returning here and never reach their
  // deadlines.
  if (uart_.carrierDropped && !dropSeen_) {
    dropSeen_ = true;
    return;
  }
  if (!wakeAt) throw std::logic_error("the door waits for input that will never come");
  // A deadline already past leaves the clock alone, so time never runs backwards here.
  if (clock_.seconds < *wakeAt) clock_.seconds = *wakeAt;
}

// Members initialise in declaration order, so folder_ must stay declared ahead of files, which
// needs its path.
FakePlatform::FakePlatform()
    : folder_("tunx-test"),
      files(folder_.Path()),
      waiter(keyboard, line, uart, clock),
      platform{screen, keyboard, line, uart, clock, files, waiter, ""} {
  platform.systemLog = &systemLog;
}

FakePlatform::~FakePlatform() { files.CloseAll(); }

}  // namespace tunx::testing

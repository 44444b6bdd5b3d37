#include "supervision/force_off.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/error_report.h"
#include "startup/door.h"
#include "startup/number_text.h"
#include "supervision/call_clock.h"
#include "terminal/key_codes.h"
#include "terminal/output.h"

namespace tunx {
namespace {

constexpr std::size_t kLongestAnswer = 255;

// A line typed at the local keyboard, ended by Enter and echoed on the local screen;
// Backspace rubs out. Sleeps between keys; hot keys pressed meanwhile are dropped, and
// the keys typed after them still count. A console attached from elsewhere that goes
// away presses Enter, so that the call does not wait for a sysop who has left.
std::string ReadTypedLine() {
  Platform& host = Host();
  const std::uint64_t departures = host.keyboard.Departures();
  std::string line;
  for (;;) {
    std::optional<std::string> key = host.keyboard.PollKey();
    if (!key && host.keyboard.Departures() != departures) key = "\r";
    if (!key) {
      if (host.keyboard.TakeHotKeys() != 0) continue;
      host.waiter.Wait(std::nullopt);
      continue;
    }
    const char code = (*key)[0];
    if (code == kEnter) {
      host.screen.Write("", true);
      return line;
    }
    if (code == kBackspace) {
      if (!line.empty()) {
        line.pop_back();
        host.screen.Write(Door().localEraseSequence, false);
      }
      continue;
    }
    if (static_cast<unsigned char>(code) < 32 || key->size() > 1 || line.size() >= kLongestAnswer) continue;
    line += *key;
    host.screen.Write(*key, false);
  }
}

// The sysop's answer, typed after the prompt; the cursor shows while they type.
std::string AskTheSysop() {
  LocalScreen& screen = Host().screen;
  screen.Write("Minutes till user forced off? [" + NumberText(MinutesLeft()) + " ] ", false);
  const bool hidden = screen.CursorHidden();
  screen.ShowCursor();
  std::string answer = ReadTypedLine();
  if (hidden) screen.HideCursor();
  return answer;
}

void Say(std::string text) {
  Door().ioText = std::move(text);
  SendLine();
}

}  // namespace

void ForceOffDialog() {
  DoorState& door = Door();
  const std::string answer = AskTheSysop();
  if (answer.empty()) return;
  const float minutes = NumberValue(answer);
  Say("YOU MUST BE OFF in" + NumberText(minutes) + " minutes!");
  Say("Please complete what you are doing within that time");
  // Single precision, as all of the door's numbers: an end past its range is the overflow
  // that a number past it is.
  const float end = SecondsOfDay() + minutes * 60;
  if (std::isinf(end)) {
    ReportError(ErrorCode::kOverflow);
    return;
  }
  door.endTime = end;
  door.forcedOff = true;
  ArmTimeWarning();
  Say("");
  door.inputLine.clear();
  door.typeAhead.clear();
}

}  // namespace tunx

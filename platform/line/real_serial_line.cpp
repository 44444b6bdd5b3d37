#include "platform/line/real_serial_line.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <utility>

#include "platform/error_report.h"
#include "platform/line/line_opening.h"
#include "platform/line/modem_lines.h"
#include "platform/line/port_names.h"
#include "platform/stop_signals.h"
#include "platform/line/uart.h"

// What every kind of line shares: choosing the kind, the queue of output and its delivery,
// the input, the waits and closing. Opening each kind is in its own file.
namespace tunx {
namespace {

// Output is handed to the system once this much has gathered, so that a page of text
// leaves in a single write.
constexpr std::size_t kDeliverAt = 4096;
// How long closing waits for a line that takes nothing more before dropping the rest.
constexpr int kCloseIdleLimitMs = 2000;
constexpr short kBroken = POLLHUP | POLLERR | POLLNVAL;

constexpr char kNotAPortName[] = "not a port name (COMn, STDIO, TELNET or a device path)";

std::string PortShown(const std::string& port) { return port.empty() ? "the port" : port; }

// The speed and settings of an open text the line cannot take, as the sysop finds them in
// the drop file and DOOR.DEF.
std::string SettingsRefused(const std::string& openText) {
  const std::size_t colon = openText.find(':');
  const std::string settings = colon == std::string::npos ? openText : openText.substr(colon + 1);
  return "refuses the line settings \"" + settings + "\"";
}

}  // namespace

RealSerialLine::~RealSerialLine() { Close(); }

void RealSerialLine::Open(const std::string& openText) {
  if (open_) {
    ReportError(ErrorCode::kFileAlreadyOpen);
    return;
  }
  // A caller gone from a pipe or socket shows as EPIPE, never as a signal that kills.
  std::signal(SIGPIPE, SIG_IGN);
  openFailure_.clear();
  const ParsedOpenText parsed = ParseOpenText(openText);
  const auto target = parsed.fault == OpenTextFault::kNoPortName
                          ? std::nullopt
                          : ResolvePortName(parsed.settings.port);
  // A socket has no speed, parity or data bits to set.
  const bool onSocket = target && (target->socket >= 0 || !target->tcp.empty());
  if (parsed.fault == OpenTextFault::kBadSettings && !onSocket) {
    FailOpen(ErrorCode::kIllegalFunctionCall, PortShown(parsed.settings.port),
             SettingsRefused(openText));
    return;
  }
  if (!target) {
    FailOpen(ErrorCode::kBadFileNameOrNumber, PortShown(parsed.settings.port), kNotAPortName);
    return;
  }
  if (target->socket >= 0) {
    OpenSocket(target->socket);
  } else if (!target->tcp.empty()) {
    OpenTcp(target->tcp);
  } else if (target->stdio) {
    OpenStdio();
  } else {
    OpenDevice(target->device, parsed.settings);
  }
  if (open_) output_ = codec_.Begin(target->telnet, Utf8CallerWanted());
  hangUpSignalsAtOpen_ = HangUpSignals();
}

void RealSerialLine::FailOpen(int code, const std::string& device, const std::string& cause) {
  openFailure_ = device + ": " + cause;
  ReportError(code);
}

LineProbe RealSerialLine::Probe(const std::string& openText) const {
  const ParsedOpenText parsed = ParseOpenText(openText);
  const std::string& port = parsed.settings.port;
  const auto target = parsed.fault == OpenTextFault::kNoPortName ? std::nullopt
                                                                  : ResolvePortName(port);
  if (!target) return {false, PortShown(port) + ": " + kNotAPortName};
  if (target->socket >= 0) {
    const std::string socket = "descriptor " + std::to_string(target->socket);
    if (!IsCallerSocket(target->socket)) return {false, socket + ": not an open socket"};
    return {true, "the BBS's socket, " + socket};
  }
  // The BBS's port takes one connection, the caller's: it is named, not tried.
  if (!target->tcp.empty()) return {true, "a connection to the BBS's TCP port " + target->tcp};
  if (parsed.fault == OpenTextFault::kBadSettings) {
    return {false, PortShown(port) + ": " + SettingsRefused(openText)};
  }
  if (target->stdio) {
    return {true, target->telnet ? "a telnet caller on the door's standard input and output"
                                 : "the door's standard input and output"};
  }
  return ProbeDevice(target->device);
}

std::uint8_t RealSerialLine::ModemStatus() const {
  if (HungUp()) return 0;
  if (!hasModemLines_) return kCarrierDetectBit;
  return RegistersForModemLines(modemLines_).status;
}

void RealSerialLine::Write(std::string_view bytes) {
  if (!open_) {
    ReportError(ErrorCode::kBadFileNameOrNumber);
    return;
  }
  if (gone_) {
    ReportDroppedOnce();
    return;
  }
  if (stalled_ && !output_.empty()) {
    // What a caller who has stopped taking output is sent is dropped until they take
    // some again.
    Deliver(0);
    if (!output_.empty()) return;
  }
  if (codec_.Plain()) {
    output_.append(bytes);
  } else {
    codec_.Send(bytes, output_);
  }
  if (output_.size() >= kDeliverAt) Flush();
}

void RealSerialLine::WritePieces(std::span<const std::string_view> pieces) {
  // While nothing can hold up or drop a piece (the line open, the caller there and taking
  // output, no codec, and all of them short of the delivery mark), each piece's Write
  // would only append it: they are appended without asking again.
  std::size_t queued = output_.size();
  for (const std::string_view piece : pieces) queued += piece.size();
  if (open_ && !gone_ && !stalled_ && codec_.Plain() && queued < kDeliverAt) {
    // Made room for once, then appended.
    output_.reserve(queued);
    for (const std::string_view piece : pieces) output_.append(piece);
    return;
  }
  SerialLine::WritePieces(pieces);
}

void RealSerialLine::Flush() {
  while (open_ && !output_.empty()) {
    if (Deliver(kUntilTheDeadline)) return;
    if (gone_) {
      ReportDroppedOnce();
      return;
    }
    if (MsBeforeDeadline() == 0) {
      // The caller took nothing more until the deadline: the door goes on without them.
      stalled_ = true;
      return;
    }
    // A stop signal ends the door from here as from any wait.
    ActOnStopSignal();
  }
}

int RealSerialLine::MsBeforeDeadline() {
  if (deadline_ == nullptr) return -1;
  const std::optional<std::int64_t> second = deadline_();
  if (!second) return -1;
  return static_cast<int>(std::min<std::int64_t>(clock_.MillisecondsUntil(*second), INT_MAX));
}

bool RealSerialLine::Deliver(int idleLimitMs) {
  // A blocking descriptor takes at most PIPE_BUF bytes after poll has found room for them,
  // so that no write can sleep past the limit or past a stop signal.
  constexpr std::size_t kBlockingChunk = PIPE_BUF;
  std::size_t sent = 0;
  Room room = Room::kReady;
  while (sent < output_.size() && !gone_) {
    if (blockingFds_ && !std::exchange(roomReady_, false) &&
        (room = WaitForRoom(idleLimitMs)) != Room::kReady)
      break;
    const std::size_t rest = output_.size() - sent;
    const ssize_t written = write(writeFd_, output_.data() + sent,
                                  blockingFds_ ? std::min(rest, kBlockingChunk) : rest);
    if (written >= 0) {
      sent += static_cast<std::size_t>(written);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN) {
      room = Room::kGone;
      break;
    }
    if ((room = WaitForRoom(idleLimitMs)) != Room::kReady) break;
  }
  if (room == Room::kGone) gone_ = true;
  if (gone_) {
    output_.clear();
    return false;
  }
  output_.erase(0, sent);
  bytesDelivered_ += sent;
  if (sent > 0) stalled_ = false;
  return output_.empty();
}

RealSerialLine::Room RealSerialLine::WaitForRoom(int timeoutMs) {
  if (timeoutMs == kUntilTheDeadline) timeoutMs = MsBeforeDeadline();
  pollfd fds[2] = {{writeFd_, POLLOUT, 0}, {StopSignalFd(), POLLIN, 0}};
  for (;;) {
    // A line with modem lines looks at carrier detect at least this often.
    int sliceMs = timeoutMs;
    if (hasModemLines_ && (sliceMs < 0 || sliceMs > kCarrierLookMs)) sliceMs = kCarrierLookMs;
    const int ready = poll(fds, 2, sliceMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return Room::kGone;
    LookAtModemLines();
    if (gone_) return Room::kGone;
    if (ready == 0) {
      if (sliceMs == timeoutMs) return Room::kTimedOut;
      if (timeoutMs > 0) timeoutMs = std::max(0, timeoutMs - sliceMs);
      continue;
    }
    if ((fds[0].revents & kBroken) != 0) return Room::kGone;
    if (fds[1].revents != 0) return Room::kStopped;
    if ((fds[0].revents & POLLOUT) != 0) return Room::kReady;
  }
}

void RealSerialLine::LookAtModemLines() {
  if (!hasModemLines_ || gone_) return;
  const std::optional<int> lines = readModemLines_(readFd_);
  // A device that no longer answers has gone with its caller.
  if (!lines || !HasCarrier(*lines)) {
    gone_ = true;
    return;
  }
  modemLines_ = *lines;
}

void RealSerialLine::ReportDroppedOnce() {
  if (dropReported_) return;
  dropReported_ = true;
  ReportError(ErrorCode::kDeviceIoError);
}

bool RealSerialLine::CharWaiting() {
  if (!open_) {
    ReportError(ErrorCode::kBadFileNameOrNumber);
    return false;
  }
  if (!HasBufferedInput()) FillInput();
  return HasBufferedInput();
}

char RealSerialLine::ReadChar() {
  if (!CharWaiting()) return '\0';
  ++charsTaken_;
  return input_[readPos_++];
}

void RealSerialLine::FillInput() {
  if (gone_) return;
  if (blockingFds_ && !inputReady_ && !LookForInput()) return;
  inputReady_ = false;
  char bytes[512];
  const ssize_t count = read(readFd_, bytes, sizeof bytes);
  if (count > 0) {
    input_.erase(0, readPos_);
    readPos_ = 0;
    bytesReceived_ += static_cast<std::uint64_t>(count);
    // Answers the protocol owes the caller leave with the door's next output.
    codec_.Receive(std::string_view(bytes, static_cast<std::size_t>(count)), input_, output_);
  } else if (count == 0 || (errno != EAGAIN && errno != EINTR)) {
    gone_ = true;
  }
}

bool RealSerialLine::LookForInput() {
  // The look often comes just before the wait that delivers what the door has written:
  // asking for room now saves that delivery a call of its own. A stop signal pending
  // leaves the room unknown, so that the delivery still sees it before writing.
  pollfd fds[3] = {{readFd_, POLLIN, 0}, {-1, 0, 0}, {StopSignalFd(), POLLIN, 0}};
  nfds_t count = 1;
  if (!output_.empty()) {
    if (writeFd_ == readFd_) {
      fds[0].events |= POLLOUT;
    } else {
      fds[1] = {writeFd_, POLLOUT, 0};
    }
    count = 3;
  }
  if (poll(fds, count, 0) <= 0) return false;
  const short outputEvents = writeFd_ == readFd_ ? fds[0].revents : fds[1].revents;
  roomReady_ = (outputEvents & (POLLOUT | kBroken)) == POLLOUT && fds[2].revents == 0;
  return (fds[0].revents & ~POLLOUT) != 0;
}

RealSerialLine::WaitEntries RealSerialLine::EntriesForWait(bool wantInput) const {
  WaitEntries entries{{-1, 0, 0}, {-1, 0, 0}};
  if (!open_ || gone_) return entries;
  // Hang-ups are reported whatever is asked for.
  entries.input = {readFd_, static_cast<short>(wantInput ? POLLIN | POLLRDHUP : POLLRDHUP), 0};
  const short room = output_.empty() ? 0 : POLLOUT;
  if (writeFd_ == readFd_) {
    entries.input.events |= room;
  } else {
    entries.output = {writeFd_, room, 0};
  }
  return entries;
}

void RealSerialLine::AfterWait(short inputEvents, short outputEvents) {
  if (!open_ || gone_) return;
  if ((outputEvents & kBroken) != 0) {
    gone_ = true;
    output_.clear();
    return;
  }
  if (((inputEvents | outputEvents) & POLLOUT) != 0) Deliver(0);
  // Nothing but the door reads the line: what the wait found is still there to read.
  if ((inputEvents & (POLLIN | POLLRDHUP | kBroken)) != 0) inputReady_ = true;
  // The end of the line is found by reading up to it: what came before is still the
  // caller's.
  if ((inputEvents & (kBroken | POLLRDHUP)) != 0) FillInput();
  LookAtModemLines();
}

int RealSerialLine::LongestSleepMs() const {
  return open_ && hasModemLines_ && !gone_ ? kCarrierLookMs : -1;
}

void RealSerialLine::Close() {
  if (!open_) return;
  // A hang-up signal means the caller has gone: nothing is left to deliver to them.
  if (HangUpSignals() != hangUpSignalsAtOpen_) gone_ = true;
  const bool delivered = Deliver(stalled_ ? 0 : kCloseIdleLimitMs);
  // What the line would not take is dropped, so that closing does not wait for it.
  if (!delivered && !onSocket_) tcflush(writeFd_, TCOFLUSH);
  if (restoreMode_) {
    // The settings the door found, except that closing must not drop DTR under a caller
    // still on a line with modem lines: they go back to the BBS. What is still on its way
    // leaves at the door's speed.
    termios mode = savedMode_;
    hupclHeldOff_.clear();
    if (hasModemLines_ && !gone_ && (mode.c_cflag & HUPCL) != 0) {
      mode.c_cflag &= ~HUPCL;
      hupclHeldOff_ = devicePath_;
    }
    tcsetattr(readFd_, delivered && !gone_ ? TCSADRAIN : TCSANOW, &mode);
  }
  // The BBS's own descriptors stay open for it.
  if (!onStdio_ && !onSocket_) close(readFd_);
  uucpLock_.Release();
  codec_.End();
  Reset();
}

void RealSerialLine::Reset() {
  open_ = onStdio_ = onSocket_ = gone_ = hasModemLines_ = stalled_ = dropReported_ = false;
  blockingFds_ = restoreMode_ = false;
  modemLines_ = 0;
  devicePath_.clear();
  readFd_ = writeFd_ = -1;
  output_.clear();
  input_.clear();
  readPos_ = 0;
  inputReady_ = roomReady_ = false;
}

}  // namespace tunx

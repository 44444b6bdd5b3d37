#include "platform/real_serial_line.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/error_report.h"
#include "platform/files.h"
#include "platform/line_rate.h"
#include "platform/modem_lines.h"
#include "platform/port_names.h"
#include "platform/stop_signals.h"
#include "platform/tcp_connection.h"
#include "platform/uart.h"
#include "platform/uucp_lock.h"

namespace tunx {
namespace {

// Output is handed to the system once this much has gathered, so that a page of text
// leaves in a single write.
constexpr std::size_t kDeliverAt = 4096;
// How long closing waits for a line that takes nothing more before dropping the rest.
constexpr int kCloseIdleLimitMs = 2000;
constexpr short kBroken = POLLHUP | POLLERR | POLLNVAL;

// An open that fails must not report code 57: the door passes that code over and would go
// on as if the line were open.
int OpenFailureCode(int err) {
  const int code = ErrorCodeForErrno(err);
  return code == ErrorCode::kDeviceIoError ? ErrorCode::kDeviceFault : code;
}

// Whether one descriptor can carry both directions of the other's file: the same file,
// opened for reading and writing.
bool OneFileForBoth(int readFd, int writeFd) {
  struct stat in {};
  struct stat out {};
  const int mode = fcntl(readFd, F_GETFL);
  return mode >= 0 && (mode & O_ACCMODE) == O_RDWR && fstat(readFd, &in) == 0 &&
         fstat(writeFd, &out) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}

// A device whose group has no rights on it (mode 0600) is its owner's alone; one whose
// group has them is opened by joining that group.
std::string PermissionCause(const std::string& path) {
  struct stat device {};
  if (stat(path.c_str(), &device) != 0) return "permission denied";
  if ((device.st_mode & S_IRWXG) == 0) {
    const passwd* owner = getpwuid(device.st_uid);
    const std::string name = owner != nullptr ? owner->pw_name : std::to_string(device.st_uid);
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(device.st_mode & 07777));
    return "permission denied, only " + name + " may open it (mode " + mode +
           "): give it to the dialout group with chgrp dialout " + path + " and chmod 660 " +
           path + " (or a udev rule), then adduser " + UserName() + " dialout";
  }
  const group* owner = getgrgid(device.st_gid);
  const std::string name = owner != nullptr ? owner->gr_name : "dialout";
  return "permission denied, add the user to the " + name + " group";
}

// What a failed open of a device means to the sysop who has to put it right.
std::string OpenCause(int err, const std::string& path) {
  switch (err) {
    case EWOULDBLOCK:
    case EBUSY:
      return "in use by another program";
    case EACCES:
    case EPERM:
      return PermissionCause(path);
    case ENOENT:
      return "no such device";
    case ENXIO:
    case ENODEV:
    case EIO:  // a serial port's device file without a UART behind it
      return "no device answers there";
    case ENOTTY:
      return "not a serial device";
    default:
      return std::strerror(err);
  }
}

constexpr char kNotAPortName[] = "not a port name (COMn, STDIO, TELNET or a device path)";

std::string PortShown(const std::string& port) { return port.empty() ? "the port" : port; }

// The speed and settings of an open text the line cannot take, as the sysop finds them in
// the drop file and DOOR.DEF.
std::string SettingsRefused(const std::string& openText) {
  const std::size_t colon = openText.find(':');
  const std::string settings = colon == std::string::npos ? openText : openText.substr(colon + 1);
  return "refuses the line settings \"" + settings + "\"";
}

struct Refusal {
  int code = 0;  // 0 when the line is ready
  std::string cause;
};

// A device another program has locked: by its pid when the lock names one.
std::string HeldCause(pid_t holder, const std::string& lockFile) {
  if (holder > 0) return "in use by another program (pid " + std::to_string(holder) + ")";
  return "in use by another program (lock file " + lockFile + ")";
}

// Takes the device's UUCP lock before the device is opened, as the other programs on the
// machine do.
Refusal TakeUucpLock(UucpLock& lock, const std::string& path) {
  const int err = lock.Take(path);
  if (err == 0) return {};
  if (err == EBUSY) return {ErrorCode::kFileAlreadyOpen, HeldCause(lock.Holder(), lock.Path())};
  const std::string why = err == EACCES || err == EPERM ? "permission denied to user " + UserName()
                                                       : std::strerror(err);
  return {OpenFailureCode(err), "the lock file " + lock.Path() + " cannot be made: " + why};
}

// Carrier detect read through the UART's register map, like every other modem line.
bool HasCarrier(int modemLines) {
  return (RegistersForModemLines(modemLines).status & kCarrierDetectBit) != 0;
}

// Whether a rate the driver runs at serves for the one asked: within the 2% that an
// asynchronous line tolerates, and that the kernel itself rounds by.
bool CloseEnough(unsigned taken, unsigned rate) {
  const unsigned off = taken > rate ? taken - rate : rate - taken;
  return off <= rate / 50;
}

// Sets the rate of a line already in `mode`, which holds the nearest standard speed: a rate
// outside the standard table is asked for exactly, and kept where the driver takes it.
// Returns whether the line runs at the rate or, failing that, at the nearest standard one.
bool TakeRate(int fd, const termios& mode, unsigned rate) {
  if (rate == 0) return true;
  if (!StandardSpeed(rate)) {
    const std::optional<unsigned> taken = SetAnyRate(fd, rate);
    if (taken && CloseEnough(*taken, rate)) return true;
    if (tcsetattr(fd, TCSANOW, &mode) != 0) return false;
  }
  // tcsetattr succeeds when any of the changes took; a refused speed shows only here.
  termios taken{};
  return tcgetattr(fd, &taken) == 0 && cfgetospeed(&taken) == NearestStandardSpeed(rate);
}

// Locks the device against a second door and sets it up, keeping its settings in `saved`.
// Only a line with modem lines has a rate that matters: on any other (a pseudo-terminal)
// the speed never refuses the call.
Refusal TakeDevice(int fd, const std::string& path, const LineSettings& settings,
                   bool rateMatters, termios& saved) {
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return {OpenFailureCode(errno), OpenCause(errno, path)};
  if (tcgetattr(fd, &saved) != 0) return {OpenFailureCode(errno), OpenCause(errno, path)};
  termios mode = saved;
  ApplyLineSettings(mode, settings);
  if (tcsetattr(fd, TCSANOW, &mode) != 0) {
    if (errno == EINVAL) return {ErrorCode::kIllegalFunctionCall, "refuses the line settings"};
    return {OpenFailureCode(errno), OpenCause(errno, path)};
  }
  if (!TakeRate(fd, mode, settings.rate) && rateMatters) {
    tcsetattr(fd, TCSANOW, &saved);
    return {ErrorCode::kIllegalFunctionCall, "refuses the speed"};
  }
  return {};
}

}  // namespace

std::optional<int> ReadModemLines(int fd) {
  int lines = 0;
  if (ioctl(fd, TIOCMGET, &lines) != 0) return std::nullopt;
  return lines;
}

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

void RealSerialLine::OpenDevice(const std::string& path, const LineSettings& settings) {
  if (const Refusal refusal = TakeUucpLock(uucpLock_, path); refusal.code != 0) {
    FailOpen(refusal.code, path, refusal.cause);
    return;
  }
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    uucpLock_.Release();
    FailOpen(OpenFailureCode(err), path, OpenCause(err, path));
    return;
  }
  const std::optional<int> lines = readModemLines_(fd);
  if (const Refusal refusal = TakeDevice(fd, path, settings, lines.has_value(), savedMode_);
      refusal.code != 0) {
    close(fd);
    uucpLock_.Release();
    FailOpen(refusal.code, path, refusal.cause);
    return;
  }
  restoreMode_ = true;
  devicePath_ = path;
  readFd_ = writeFd_ = fd;
  open_ = true;
  if (lines) {
    hasModemLines_ = true;
    modemLines_ = *lines;
    if (!HasCarrier(modemLines_)) gone_ = true;
  }
}

void RealSerialLine::FailOpen(int code, const std::string& device, const std::string& cause) {
  openFailure_ = device + ": " + cause;
  ReportError(code);
}

void RealSerialLine::OpenStdio() {
  if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &savedMode_) == 0) {
    termios raw = savedMode_;
    cfmakeraw(&raw);
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
      ReportError(OpenFailureCode(errno));
      return;
    }
    restoreMode_ = true;
  }
  readFd_ = STDIN_FILENO;
  // Most often both are one terminal: read and written through one descriptor, it is one
  // entry in every wait instead of two.
  writeFd_ = OneFileForBoth(STDIN_FILENO, STDOUT_FILENO) ? STDIN_FILENO : STDOUT_FILENO;
  onStdio_ = true;
  blockingFds_ = true;
  open_ = true;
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

LineProbe RealSerialLine::ProbeDevice(const std::string& path) {
  if (const std::optional<pid_t> holder = UucpLockHolder(path)) {
    return {false, path + ": " + HeldCause(*holder, UucpLockPath(path))};
  }
  // Opened and closed again, and nothing asked of it but its settings: the modem lines and
  // the settings stay as they are.
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {false, path + ": " + OpenCause(errno, path)};
  termios mode{};
  std::string cause;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || tcgetattr(fd, &mode) != 0) {
    cause = OpenCause(errno, path);
  }
  close(fd);
  if (!cause.empty()) return {false, path + ": " + cause};
  return {true, "the device " + path + ", which opens"};
}

std::uint8_t RealSerialLine::ModemStatus() const {
  if (HungUp()) return 0;
  if (!hasModemLines_) return kCarrierDetectBit;
  return RegistersForModemLines(modemLines_).status;
}

bool RealSerialLine::IsCallerSocket(int fd) const {
  struct stat status {};
  if (fd < 0 || fstat(fd, &status) != 0 || !S_ISSOCK(status.st_mode)) return false;
  int type = 0;
  socklen_t length = sizeof type;
  if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM) {
    return false;
  }
  // A listening socket has no peer either.
  sockaddr_storage peer{};
  length = sizeof peer;
  return getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0;
}

void RealSerialLine::OpenSocket(int fd) {
  if (!IsCallerSocket(fd)) {
    ReportError(ErrorCode::kBadFileNameOrNumber);
    return;
  }
  readFd_ = writeFd_ = fd;
  onSocket_ = true;
  blockingFds_ = true;
  open_ = true;
}

void RealSerialLine::OpenTcp(const std::string& hostPort) {
  const TcpConnection connection = ConnectTcp(hostPort);
  if (connection.fd < 0) {
    FailOpen(connection.errorCode, "tcp:" + hostPort, connection.cause);
    return;
  }
  // The door's own connection, closed when the line is: its end is the caller's hang-up.
  readFd_ = writeFd_ = connection.fd;
  open_ = true;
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

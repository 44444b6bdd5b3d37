#include "platform/line/real_uart.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/line/modem_lines.h"
#include "platform/line/port_names.h"

namespace tunx {
namespace {

// Whether the far side of a line without modem lines is still there.
bool LineUp(int readFd, int writeFd) {
  constexpr short kFailed = POLLERR | POLLNVAL;
  constexpr short kClosed = POLLHUP | POLLRDHUP;
  pollfd fds[2] = {{readFd, POLLIN | POLLRDHUP, 0}, {writeFd, POLLOUT, 0}};
  const nfds_t count = readFd == writeFd ? 1 : 2;
  if (poll(fds, count, 0) < 0) return true;
  // What the caller sent before hanging up is still read: the end of it is the hang-up.
  const bool inputLeft = (fds[0].revents & POLLIN) != 0;
  return !((fds[0].revents & kFailed) != 0 || (!inputLeft && (fds[0].revents & kClosed) != 0) ||
           (count == 2 && (fds[1].revents & (kFailed | POLLHUP)) != 0));
}

// Whether the device is the terminal of the door's standard input or output, as a sysop's
// TUNX_COM1=$(tty) makes it: the caller is then where the console would be.
bool IsStdioTerminal(const std::string& device) {
  struct stat target {};
  if (stat(device.c_str(), &target) != 0 || !S_ISCHR(target.st_mode)) return false;
  for (int fd : {STDIN_FILENO, STDOUT_FILENO}) {
    struct stat own {};
    if (fstat(fd, &own) == 0 && S_ISCHR(own.st_mode) && own.st_rdev == target.st_rdev) return true;
  }
  return false;
}

}  // namespace

bool RealUart::AttachedToStdio() const {
  const auto target = ResolvePortName(comPort_);
  return target && (target->stdio || (!target->device.empty() && IsStdioTerminal(target->device)));
}

std::uint8_t RealUart::In(std::uint16_t address) {
  if (IsModemStatus(address)) return line_.IsOpen() ? line_.ModemStatus() : ModemStatusOfClosedLine();
  if (IsModemControl(address)) return ModemControl();
  return 0;
}

void RealUart::Out(std::uint16_t address, std::uint8_t value) {
  if (IsModemControl(address)) DriveModemControl(value);
}

void RealUart::WithLine(const std::function<void(int readFd, int writeFd)>& use,
                        Reclose reclose) {
  if (line_.IsOpen()) {
    use(line_.ReadFd(), line_.WriteFd());
    return;
  }
  const auto target = ResolvePortName(comPort_);
  if (!target) return;
  if (target->stdio) {
    use(STDIN_FILENO, STDOUT_FILENO);
    return;
  }
  // A TCP port has no modem lines to drive.
  if (!target->tcp.empty()) return;
  // The BBS's socket is looked at where it is, and stays open.
  if (target->socket >= 0) {
    use(target->socket, target->socket);
    return;
  }
  const int fd = open(target->device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  use(fd, fd);
  SetHupclForClose(fd, reclose, target->device);
  close(fd);
}

void RealUart::SetHupclForClose(int fd, Reclose reclose, const std::string& device) {
  termios mode{};
  if (reclose == Reclose::kAsFound || tcgetattr(fd, &mode) != 0) return;
  if (reclose == Reclose::kKeepingDtr) {
    if ((mode.c_cflag & HUPCL) == 0) return;
    mode.c_cflag &= ~HUPCL;
  } else {
    if (line_.HupclHeldOff() != device) return;
    mode.c_cflag |= HUPCL;
    line_.HupclGivenBack();
  }
  tcsetattr(fd, TCSANOW, &mode);
}

std::uint8_t RealUart::ModemStatusOfClosedLine() {
  // The BBS started the door for the caller it offers at its TCP port; the door connects
  // only when it opens the line, and one connection is all the port takes.
  if (const auto target = ResolvePortName(comPort_); target && !target->tcp.empty()) {
    return kCarrierDetectBit;
  }
  std::uint8_t status = 0;
  WithLine([&](int readFd, int writeFd) {
    if (const std::optional<int> lines = ReadModemLines(readFd)) {
      status = RegistersForModemLines(*lines).status;
    } else if (LineUp(readFd, writeFd)) {
      status = kCarrierDetectBit;
    }
  });
  return status;
}

std::uint8_t RealUart::ModemControl() {
  std::uint8_t control = 0;
  WithLine([&](int readFd, int) {
    if (const std::optional<int> lines = ReadModemLines(readFd)) {
      control = RegistersForModemLines(*lines).control;
    }
  });
  return control;
}

void RealUart::DriveModemControl(std::uint8_t value) {
  WithLine(
      [&](int readFd, int) {
        int raise = ModemLinesForControl(value);
        int lower = ControlledModemLines() & ~raise;
        if (raise != 0) ioctl(readFd, TIOCMBIS, &raise);
        if (lower != 0) ioctl(readFd, TIOCMBIC, &lower);
      },
      (value & kDtrBit) != 0 ? Reclose::kKeepingDtr : Reclose::kDroppingDtr);
}

}  // namespace tunx

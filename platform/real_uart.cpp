/*
 * Turns reads and writes of the UART's modem status and modem control registers into operations on
 * the caller's real descriptors. In and Out pick the register by address, and the register methods
 * reach the line through WithLine, which lends them the open line's descriptors or else finds the
 * port itself. Status comes from the modem lines where the descriptor has them, otherwise from a
 * poll. Hang-up state is shared with line_: the poll can mark it, and a status without carrier
 * tells it.
 */
#include "platform/real_uart.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/port_names.h"

namespace tunx {
namespace {

constexpr std::uint8_t kCarrierDetect = 0x80;
constexpr std::uint8_t kRing = 0x40;
constexpr std::uint8_t kDataSetReady = 0x20;
constexpr std::uint8_t kClearToSend = 0x10;
constexpr std::uint8_t kDtr = 0x01;
constexpr std::uint8_t kRts = 0x02;

// Either address is accepted, whichever port comPort_ names; the address picks the register, not
// the line.
bool IsModemStatus(std::uint16_t address) { return address == 0x3FE || address == 0x2FE; }
bool IsModemControl(std::uint16_t address) { return address == 0x3FC || address == 0x2FC; }

// A device opened only to look at or drive its modem lines must not drop DTR when it is
// closed again.
void KeepDtrOnClose(int fd) {
  termios mode{};
  if (tcgetattr(fd, &mode) != 0 || (mode.c_cflag & HUPCL) == 0) return;
  mode.c_cflag &= ~HUPCL;
  tcsetattr(fd, TCSANOW, &mode);
}

}  // namespace

bool RealUart::AttachedToStdio() const {
  const auto target = ResolvePortName(comPort_);
  return target && target->stdio;
}

std::uint8_t RealUart::In(std::uint16_t address) {
  if (IsModemStatus(address)) return ModemStatus();
  if (IsModemControl(address)) return ModemControl();
  return 0;
}

void RealUart::Out(std::uint16_t address, std::uint8_t value) {
  writes_.emplace_back(address, value);
  if (IsModemControl(address)) DriveModemControl(value);
}

// When the port does not resolve or the device does not open, the callback never runs, so callers
// preset the result they want then: both register reads give 0.
void RealUart::WithLine(const std::function<void(int readFd, int writeFd)>& use) {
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
  // The BBS's socket is looked at where it is, and stays open.
  if (target->socket >= 0) {
    use(target->socket, target->socket);
    return;
  }
  // O_NONBLOCK keeps the open from waiting for carrier, and O_NOCTTY keeps the device from
  // becoming the door's controlling terminal.
  const int fd = open(target->device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  use(fd, fd);
  KeepDtrOnClose(fd);
  close(fd);
}

std::uint8_t RealUart::ModemStatus() {
  std::uint8_t status = 0;
  WithLine([&](int readFd, int writeFd) {
    const bool openLine = line_.IsOpen() && readFd == line_.ReadFd();
    int lines = 0;
    if (!(openLine && readFd == noModemLinesFd_) && ioctl(readFd, TIOCMGET, &lines) == 0) {
      if ((lines & TIOCM_CAR) != 0) status |= kCarrierDetect;
      if ((lines & TIOCM_RNG) != 0) status |= kRing;
      if ((lines & TIOCM_DSR) != 0) status |= kDataSetReady;
      if ((lines & TIOCM_CTS) != 0) status |= kClearToSend;
      // A recorded hang-up overrides the modem's carrier line but leaves the other bits: 0x90
      // becomes 0x10.
      if (line_.IsOpen() && line_.HungUp()) status &= ~kCarrierDetect;
    } else {
      // Remembered only for the open line, since the number of a briefly opened descriptor can be
      // reused for another device.
      if (openLine) noModemLinesFd_ = readFd;
      if (LineUp(readFd, writeFd)) status = kCarrierDetect;
    }
    if (openLine && (status & kCarrierDetect) == 0) line_.TellHangUp();
  });
  return status;
}

bool RealUart::LineUp(int readFd, int writeFd) {
  if (line_.IsOpen() && line_.HungUp()) return false;
  constexpr short kFailed = POLLERR | POLLNVAL;
  constexpr short kClosed = POLLHUP | POLLRDHUP;
  pollfd fds[2] = {{readFd, POLLIN | POLLRDHUP, 0}, {writeFd, POLLOUT, 0}};
  const nfds_t count = readFd == writeFd ? 1 : 2;
  // A failed poll proves nothing about the caller, so the line counts as up.
  if (poll(fds, count, 0) < 0) return true;
  // What the caller sent before hanging up is still read: the end of it is the hang-up.
  const bool inputLeft =
      (fds[0].revents & POLLIN) != 0 || (line_.IsOpen() && line_.HasBufferedInput());
  const bool gone = (fds[0].revents & kFailed) != 0 ||
                    (!inputLeft && (fds[0].revents & kClosed) != 0) ||
                    (count == 2 && (fds[1].revents & (kFailed | POLLHUP)) != 0);
  if (gone && line_.IsOpen()) line_.MarkHungUp();
  return !gone;
}

std::uint8_t RealUart::ModemControl() {
  std::uint8_t control = 0;
  WithLine([&](int readFd, int) {
    int lines = 0;
    if (ioctl(readFd, TIOCMGET, &lines) != 0) return;
    if ((lines & TIOCM_DTR) != 0) control |= kDtr;
    if ((lines & TIOCM_RTS) != 0) control |= kRts;
  });
  return control;
}

void RealUart::DriveModemControl(std::uint8_t value) {
  WithLine([&](int readFd, int) {
    for (const auto& [bit, line] : {std::pair{kDtr, TIOCM_DTR}, std::pair{kRts, TIOCM_RTS}}) {
      int lines = line;
      // Each call changes one line only: value 0x01 raises DTR, then drops RTS.
      ioctl(readFd, (value & bit) != 0 ? TIOCMBIS : TIOCMBIC, &lines);
    }
  });
}

}  // namespace tunx

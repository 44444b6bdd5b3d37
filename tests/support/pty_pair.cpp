/*
 * Opens a pseudo-terminal pair and plays the far side at the master, while the slave goes to the
 * code under test. Waiting is done with poll, so a test gets an answer after a bounded time even
 * when no bytes come.
 */
#include "support/pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace tunx::support {

PtyPair::PtyPair(int rows, int cols) {
  char name[128] = {};
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, name, nullptr, &size) != 0) {
    throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
  }
  master_.Reset(master);
  slave_.Reset(slave);
  slavePath_ = name;
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
}

void PtyPair::SendFromFarSide(const std::string& bytes) const {
  // A short write counts as a failure too, so a test never goes on with half of its input sent.
  if (write(Master(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("write to the pty master");
  }
}

std::string PtyPair::ReadAtFarSide(std::size_t count, int timeoutMs) const {
  std::string bytes;
  pollfd fd{Master(), POLLIN, 0};
  // The timeout starts anew at each wait, so it bounds the silence between bytes and not the whole
  // read. A hang-up or an error ends the loop with what has come so far.
  while (bytes.size() < count && poll(&fd, 1, timeoutMs) > 0) {
    char buffer[4096];
    // Reads no more than is still asked for; the rest stays in the line for the next call.
    const ssize_t got = read(Master(), buffer, std::min(sizeof buffer, count - bytes.size()));
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

bool PtyPair::FarSideHasInput() const {
  pollfd fd{Master(), POLLIN, 0};
  return poll(&fd, 1, 0) > 0;
}

bool PtyPair::AwaitDoorSide(int timeoutMs) const {
  pollfd fd{Slave(), POLLIN, 0};
  return poll(&fd, 1, timeoutMs) > 0;
}

void PtyPair::FillTowardsFarSide() const {
  const int flags = fcntl(Slave(), F_GETFL);
  // Without O_NONBLOCK the write that finds the line full would block for good, as nobody reads
  // the master. The flag belongs to the open terminal, which duplicates of the descriptor share,
  // so the old flags are put back at the end.
  fcntl(Slave(), F_SETFL, flags | O_NONBLOCK);
  const std::string filler(4096, 'x');
  // The system moves bytes on towards the master a little after a write, which makes room
  // again: the line is full once no room has come for a while.
  pollfd room{Slave(), POLLOUT, 0};
  do {
    while (write(Slave(), filler.data(), filler.size()) > 0) {
    }
  } while (poll(&room, 1, 200) > 0);
  fcntl(Slave(), F_SETFL, flags);
}

}  // namespace tunx::support

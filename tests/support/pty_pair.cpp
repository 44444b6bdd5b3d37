#include "support/pty_pair.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>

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

}  // namespace tunx::support

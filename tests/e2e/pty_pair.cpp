/*
 * Opens a pseudo-terminal pair and owns both descriptors until each is closed, early by a caller
 * or at destruction.
 */
#include "e2e/pty_pair.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace tunx::e2e {

PtyPair::PtyPair(int rows, int cols) {
  char name[128] = {};
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  if (openpty(&master_, &slave_, name, nullptr, &size) != 0) {
    throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
  }
  slavePath_ = name;
  // openpty takes no close-on-exec flag, so it is set afterwards.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
}

PtyPair::~PtyPair() {
  CloseMaster();
  CloseSlave();
}

void PtyPair::CloseMaster() {
  if (master_ >= 0) close(master_);
  // With -1 a second close does nothing, rather than hitting a reused descriptor number.
  master_ = -1;
}

void PtyPair::CloseSlave() {
  if (slave_ >= 0) close(slave_);
  slave_ = -1;
}

}  // namespace tunx::e2e

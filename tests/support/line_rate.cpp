#include "support/line_rate.h"

// The kernel's own termios: <termios.h> cannot be included beside it.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace tunx::support {

unsigned LineRate(int fd) {
  termios2 mode{};
  if (ioctl(fd, TCGETS2, &mode) != 0) return 0;
  return mode.c_ospeed;
}

}  // namespace tunx::support

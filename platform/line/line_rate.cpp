#include "platform/line/line_rate.h"

// The kernel's own termios: <termios.h> cannot be included beside it.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace tunx {

std::optional<unsigned> SetAnyRate(int fd, unsigned rate) {
  termios2 mode{};
  if (ioctl(fd, TCGETS2, &mode) != 0) return std::nullopt;
  mode.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
  mode.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  mode.c_ospeed = mode.c_ispeed = rate;
  if (ioctl(fd, TCSETS2, &mode) != 0) return std::nullopt;
  // The driver answers with the rate its clock divides to.
  if (ioctl(fd, TCGETS2, &mode) != 0) return std::nullopt;
  return mode.c_ospeed;
}

}  // namespace tunx

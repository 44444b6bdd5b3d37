/*
 * Turns deadlines into poll timeouts and drains a child's output into a string and, if given, a
 * screen.
 */
#include "support/child_output.h"

#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace tunx::e2e {

int MillisUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now()).count();
  // The cast cuts off the fraction, so one is added: 0.4 ms left gives 1, where 0 would make the
  // caller's poll spin.
  return left < 0 ? 0 : static_cast<int>(left) + 1;
}

bool ReadWaiting(int fd, std::string& into, TerminalScreen* screen) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, static_cast<std::size_t>(n));
      if (screen) screen->Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // EAGAIN means drained for now; end of file and any other error, such as a terminal's EIO,
    // count as gone.
    return n < 0 && errno == EAGAIN;
  }
}

}  // namespace tunx::e2e

#pragma once

#include <optional>

// A serial line's rate in bits per second, asked for as a number rather than one of the
// standard B constants (the kernel's termios2 with BOTHER), so that a driver able to divide
// its clock freely runs at the caller's own rate (14400, 28800, 33600, ...).
namespace tunx {

// Asks the terminal at fd for `rate` on both directions, its other settings kept; returns
// the output rate it then runs at, or nothing when the request fails.
std::optional<unsigned> SetAnyRate(int fd, unsigned rate);

}  // namespace tunx

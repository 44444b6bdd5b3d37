#pragma once

// The rate a terminal runs at in bits per second, as the kernel's termios2 reports it, for
// rates outside the standard B constants.
namespace tunx::support {

// 0 when the terminal cannot say.
unsigned LineRate(int fd);

}  // namespace tunx::support

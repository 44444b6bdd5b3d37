#pragma once

#include <chrono>
#include <string>

#include "support/terminal_screen.h"

// Reading what the door or a console client writes, and the deadlines of the waits for it.
namespace tunx::e2e {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;

// The time to `deadline` as poll takes it: whole milliseconds rounded up, 0 once it is past.
int MillisUntil(Clock::time_point deadline);

// Reads what is waiting on the non-blocking `fd` into `into`, and feeds it to `screen` when
// there is one; false once the other side has gone.
bool ReadWaiting(int fd, std::string& into, TerminalScreen* screen);

}  // namespace tunx::e2e

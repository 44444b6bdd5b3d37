#pragma once

#include <cstdint>
#include <optional>

// The line editor: answers from the caller or the local keyboard.
namespace tunx {

void AskLine();
void ReadLine();

// The inactivity deadline from now on: set at the start of the call, at every prompt and
// after every answer, so that a caller is never silent for longer unnoticed.
void CountInactivityFromNow();
// The second by which output the caller does not take gives way: the end of the time limit
// or, in a remote call, the inactivity deadline, whichever comes first.
std::optional<std::int64_t> OutputDeadlineSecond();
// A caller who has taken none of the output up to the inactivity deadline is logged off as
// one who typed nothing.
void CheckStalledCaller();

}  // namespace tunx

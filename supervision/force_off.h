#pragma once

// F8: the sysop sets the minutes the caller has left.
namespace tunx {

// Asks at the local keyboard for the minutes left, with the minutes left now as the hint.
// An empty answer changes nothing; otherwise the caller is told, the end of the call moves
// to that many minutes from now, the time warning is armed again, and the line the caller
// was typing is dropped with any stacked answers.
void ForceOffDialog();

}  // namespace tunx

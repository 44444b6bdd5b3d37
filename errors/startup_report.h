#pragma once

#include <string>

// What the error trap shows the sysop when start-up fails: the stage's report, and a line
// after it that says what to fix.
namespace tunx {

// The report of the running start-up stage for a failure with `code`: "ERROR WITH DOOR's
// DEF FILE" for a DOOR.DEF that is not there, a reader's report followed by the drop file's
// path; empty where the failure takes the trap's general path.
std::string StartupReport(int code);

// The sysop's line for a failure with `code` during start-up: which file, item or line and
// why, or the device and the cause; empty outside the start-up stages or when nothing more
// is known than the code.
std::string StartupCause(int code);

}  // namespace tunx

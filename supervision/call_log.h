#pragma once

#include <string>

#include "terminal/program_end.h"

// The call log TUNX.LOG in the door's folder: one line for every run of the door, a call
// that never started included, appended whole when the door ends, and sent to the system
// log too when the sysop asks for it. Fields are separated by tabs, each NAME=value, in
// this order: start, node, caller, line, speed, minutes, reviews, created, end, status,
// then one note= for every note the sysop was given, in order. Values hold no control
// bytes (a tab or line end in a caller's name is a blank).
namespace tunx {

// Records when the door started; the first thing the door does.
void StartCallLog();
// The call's line for an end with this status, without its line end.
std::string CallLogLine(ExitStatus status);
// Appends the call's line to TUNX.LOG and sends it to the system log. A log that cannot be
// written changes nothing of the call: it is said once, as a note for the sysop.
void WriteCallLog(ExitStatus status);

}  // namespace tunx

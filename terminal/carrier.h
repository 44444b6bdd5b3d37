#pragma once

#include "terminal/program_end.h"

// The carrier watch and the two ends of the program that close the line.
namespace tunx {

void CheckCarrier();
[[noreturn]] void ExitWithDtr();
// Ends the program at once; the line is closed without raising DTR again, and the ends
// that log the caller off (inactivity, time limit, a logged error) lower it.
[[noreturn]] void EndProgram(ExitStatus status);
// The door's handler for SIGTERM, SIGINT and SIGHUP: a hang-up ends the call as a lost
// carrier does, the others as stopped.
[[noreturn]] void StopOnSignal(int signalNumber);

}  // namespace tunx

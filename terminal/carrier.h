#pragma once

#include "terminal/program_end.h"

// The carrier watch and the two ends of the program that close the line.
namespace tunx {

void CheckCarrier();
[[noreturn]] void ExitWithDtr();
// Ends the program at once; the line is closed without raising DTR again.
[[noreturn]] void EndProgram(ExitStatus status);

}  // namespace tunx

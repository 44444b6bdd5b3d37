#pragma once

#include <cstdio>

#include "platform/platform.h"

// The check of a door's folder before a caller comes (tunx --check [TAIL]).
namespace tunx {

// Reads DOOR.DEF and the drop file as a call with the command tail would, looks at the
// port, the review files and ERRORS.DOR, and prints to `out` what it found and each
// problem on a line of its own, in the words of the start-up reports. Starts no call and
// sends nothing on any line. Returns 0 when a call would start, 4 when it would not.
int RunCheck(Platform& platform, std::FILE* out);

}  // namespace tunx

#pragma once

#include <string_view>

namespace tunx {

// Whether the drop file is a DOOR32.SYS (the name in upper or lower case, in any folder):
// today's BBS packages write it for doors that take the caller's socket.
bool IsDoor32DropFile(std::string_view path);

// Reads the 11-line DOOR32.SYS and continues in SetUpLink. Its failures are reported as
// the .SYS reader's, and the sysop's line after the report names DOOR32.SYS. Never returns.
[[noreturn]] void ReadDoor32DropFile();

}  // namespace tunx

#pragma once

namespace tunx {

// Reads the .SYS drop file and continues in SetUpLink. Never returns.
[[noreturn]] void ReadSysDropFile();

}  // namespace tunx

#pragma once

namespace tunx {

// Reads a DORINFOx.DEF drop file and continues in SetUpLink. Never returns.
[[noreturn]] void ReadDorInfo();

}  // namespace tunx

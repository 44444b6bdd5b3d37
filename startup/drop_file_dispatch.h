#pragma once

namespace tunx {

// Runs the reader that the last three characters of dropFilePath choose. Never returns.
[[noreturn]] void DispatchDropFile();

}  // namespace tunx

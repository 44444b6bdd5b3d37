#pragma once

#include <optional>
#include <string>

namespace tunx::testing {

// What a terminal of type `term` sends for the key named by terminfo capability `key`
// ("kf8" for F8), as this machine's terminal descriptions say; nothing when the type is
// unknown here or lacks the key.
std::optional<std::string> TerminalKeySequence(const char* term, const char* key);

}  // namespace tunx::testing

#pragma once

namespace tunx {

// Reads this node's record of the RBBS message file and continues in SetUpLink. Never
// returns.
[[noreturn]] void ReadMessageRecord();

}  // namespace tunx

#pragma once

namespace tunx {

// Says "Returning to " and the BBS's name and ends the program. Never returns.
[[noreturn]] void ReturnToBbs();

}  // namespace tunx

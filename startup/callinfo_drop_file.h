#pragma once

namespace tunx {

// Reads Wildcat's CALLINFO.BBS and continues in SetUpLink. Never returns.
[[noreturn]] void ReadCallInfo();

}  // namespace tunx

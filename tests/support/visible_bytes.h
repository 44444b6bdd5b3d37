#pragma once

#include <string>
#include <string_view>

namespace tunx::e2e {

// The bytes with ESC, control characters and bytes above 126 written as escapes, for
// failure messages.
std::string Visible(std::string_view bytes);

}  // namespace tunx::e2e

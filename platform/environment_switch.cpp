/*
 * Looks the variable up afresh on each call; even "00" or "false" counts as on.
 */
#include "platform/environment_switch.h"

#include <cstdlib>
#include <string_view>

namespace tunx {

bool SwitchedOn(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

}  // namespace tunx

#pragma once

#include <string_view>

namespace tunx {

// The log in the door's folder of the failures the trap has no message for.
constexpr char kErrorLog[] = "ERRORS.DOR";

// The door's one error trap: reports the failure by code and start-up stage, and continues
// with the next step (code 57 only), at the start of the main menu, or at an end of the
// program.
void ErrorTrap(int code);

// The message the trap gives for a code it knows, such as "PERMISSION DENIED" for 70;
// empty for a code it logs.
std::string_view ListedMessage(int code);

}  // namespace tunx

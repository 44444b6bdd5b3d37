#pragma once

namespace tunx {

// The door's one error trap: reports the failure by code and start-up stage, and continues
// with the next step (code 57 only), at the start of the main menu, or at an end of the
// program.
void ErrorTrap(int code);

}  // namespace tunx

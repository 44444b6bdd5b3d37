#pragma once

// Switches the sysop sets in the door's environment.
namespace tunx {

// Whether the switch `name` is on: set to anything but empty or "0".
bool SwitchedOn(const char* name);

}  // namespace tunx

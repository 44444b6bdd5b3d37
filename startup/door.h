#pragma once

#include "platform/platform.h"
#include "startup/door_state.h"

// The door's routines take no arguments: they work on the one DoorState and the platform
// that the program entry (or a test) installs here.
namespace tunx {

void InstallDoor(DoorState& state, Platform& platform);
DoorState& Door();
Platform& Host();

}  // namespace tunx

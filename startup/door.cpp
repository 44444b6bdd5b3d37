/*
 * Holds the pointers behind Door() and Host(), null until InstallDoor has run.
 */
#include "startup/door.h"

#include "platform/error_report.h"

namespace tunx {

DoorState* installed::state = nullptr;
Platform* installed::platform = nullptr;

void InstallDoor(DoorState& state, Platform& platform) {
  // Only addresses are kept: both objects must outlive their use here.
  installed::state = &state;
  installed::platform = &platform;
  SetErrorHandler(nullptr);
}

}  // namespace tunx

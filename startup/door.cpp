#include "startup/door.h"

#include "platform/error_report.h"

namespace tunx {
namespace {
DoorState* theState = nullptr;
Platform* thePlatform = nullptr;
}  // namespace

void InstallDoor(DoorState& state, Platform& platform) {
  theState = &state;
  thePlatform = &platform;
  SetErrorHandler(nullptr);
}

DoorState& Door() { return *theState; }
Platform& Host() { return *thePlatform; }

}  // namespace tunx

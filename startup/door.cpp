#include "startup/door.h"

namespace tunx {
namespace {
DoorState* theState = nullptr;
Platform* thePlatform = nullptr;
}  // namespace

void InstallDoor(DoorState& state, Platform& platform) {
  theState = &state;
  thePlatform = &platform;
}

DoorState& Door() { return *theState; }
Platform& Host() { return *thePlatform; }

}  // namespace tunx

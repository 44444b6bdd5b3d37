#pragma once

#include "platform/platform.h"
#include "startup/door_state.h"

// The door's routines take no arguments: they work on the one DoorState and the platform
// that the program entry (or a test) installs here.
namespace tunx {

// Everything the routines keep is in the state; installing also puts the default error
// handler back, so that a new door starts as the program does.
void InstallDoor(DoorState& state, Platform& platform);

// Set by InstallDoor only; the routines reach them through Door() and Host(), which are
// asked hundreds of times a page and so are inline.
namespace installed {
extern DoorState* state;
extern Platform* platform;
}  // namespace installed

inline DoorState& Door() { return *installed::state; }
inline Platform& Host() { return *installed::platform; }

// Sets a flag of the door's state for as long as a routine runs, however it is left: how
// the routines that must not run inside themselves know that they are.
class RunningFlag {
 public:
  explicit RunningFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~RunningFlag() { flag_ = false; }
  RunningFlag(const RunningFlag&) = delete;
  RunningFlag& operator=(const RunningFlag&) = delete;

 private:
  bool& flag_;
};

}  // namespace tunx

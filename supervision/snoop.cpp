/*
 * Flips snoopOn, which lets EmitText copy a remote call's output to the local screen.
 */
#include "supervision/snoop.h"

#include "startup/door.h"
#include "supervision/status_line.h"

namespace tunx {

void ToggleSnoop() {
  DoorState& door = Door();
  if (door.localMode) return;
  LocalScreen& screen = Host().screen;
  screen.HideCursor();
  if (!door.snoopOn) {
    screen.MoveCursor(kStatusRow - 1, 1);
    screen.WriteLine("SNOOP ON");
    // Restores the cursor afterwards, so unpositioned output continues below the notice.
    DrawStatusLine();
    door.snoopOn = true;
    return;
  }
  door.snoopOn = false;
  screen.Clear();
}

}  // namespace tunx

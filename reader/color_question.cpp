#include "reader/menu.h"
#include "startup/door.h"
#include "supervision/call_clock.h"
#include "terminal/line_input.h"
#include "terminal/output.h"

namespace tunx {

// Asked only of a caller on an 8-bit line whose drop file did not ask for colour. The
// question itself goes out in colour, so that a caller who can see it knows the answer.
void AskColorMode() {
  DoorState& door = Door();
  if (door.graphicsMode == kGraphicsColor || door.eightBitLine != kEightBitLine) return;
  door.savedGraphicsMode = door.graphicsMode;
  door.graphicsMode = kGraphicsColor;
  StartCallClock();
  door.fgColor = 3;
  door.ioText.clear();
  SendLine();
  door.ioText = "      Use COLOR (Y/N)? ";
  SendText();
  AskLine();
  door.graphicsMode = door.ioText == "Y" || door.ioText == "y" ? kGraphicsColor : door.savedGraphicsMode;
}

}  // namespace tunx

#include "startup/sys_drop_file.h"

#include "startup/door.h"
#include "startup/drop_file.h"
#include "startup/link_setup.h"
#include "startup/number_text.h"

namespace tunx {

void ReadSysDropFile() {
  DoorState& door = Door();
  door.startupStage = StartupStage::kSysReader;
  OpenDropFile(kDoorSysKind);
  SkipDropLines(1);
  door.connectSpeed = NextDropLine();
  door.eightBitLine = NumberValue(NextDropLine()) == 7 ? kSevenBitLine : kEightBitLine;
  SkipDropLines(6);
  TakeCallerNameLine(NextDropLine());
  SkipDropLines(9);
  door.graphicsMode = NextDropLine().starts_with("GR") ? kGraphicsColor : kGraphicsPlain;
  // Lines 21 to 31 must be there even though nothing in them is used.
  SkipDropLines(11);
  door.snoopOn = true;
  SetUpLink();
}

}  // namespace tunx

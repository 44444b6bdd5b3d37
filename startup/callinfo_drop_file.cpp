#include "startup/callinfo_drop_file.h"

#include <string>

#include "startup/door.h"
#include "startup/drop_file.h"
#include "startup/link_setup.h"
#include "startup/number_text.h"

namespace tunx {

void ReadCallInfo() {
  DoorState& door = Door();
  door.startupStage = StartupStage::kCallInfoReader;
  OpenDropFile(kCallInfoKind);
  TakeCallerNameLine(NextDropLine());
  SkipDropLines(4);
  door.graphicsMode = NextDropLine().starts_with("COL") ? kGraphicsColor : kGraphicsPlain;
  SkipDropLines(20);
  door.eightBitLine = kEightBitLine;
  // A 7-bit line always gets plain text, whatever line 6 asked for.
  if (NumberValue(NextDropLine()) == 7) {
    door.graphicsMode = kGraphicsPlain;
    door.eightBitLine = kSevenBitLine;
  }
  const std::string localMarker = NextDropLine();
  SkipDropLines(2);
  door.connectSpeed = NextDropLine();
  // A marker such as LOCAL converts to speed 0, which makes the call local.
  if (localMarker.starts_with("LOC")) door.connectSpeed = localMarker;
  door.snoopOn = true;
  SetUpLink();
}

}  // namespace tunx

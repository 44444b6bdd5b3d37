#include "startup/sys_drop_file.h"

#include <string>

#include "startup/door.h"
#include "startup/drop_file.h"
#include "startup/link_setup.h"
#include "startup/number_text.h"

namespace tunx {
namespace {

std::string NextLine() { return Host().files.ReadLine(DropFile()); }

void SkipLines(int count) {
  for (int i = 0; i < count; ++i) NextLine();
}

}  // namespace

void ReadSysDropFile() {
  DoorState& door = Door();
  door.startupStage = StartupStage::kSysReader;
  OpenDropFile();
  SkipLines(1);
  door.connectSpeed = NextLine();
  door.eightBitLine = NumberValue(NextLine()) == 7 ? kSevenBitLine : kEightBitLine;
  SkipLines(6);
  door.callerName = NextLine();
  if (door.callerName == "Sysop") door.callerName = "SYSOP";
  // The blanks make sure the name split finds one.
  door.callerName += "   ";
  SkipLines(9);
  door.graphicsMode = NextLine().starts_with("GR") ? kGraphicsColor : kGraphicsPlain;
  // Lines 21 to 31 must be there even though nothing in them is used.
  SkipLines(11);
  door.snoopOn = true;
  SetUpLink();
}

}  // namespace tunx

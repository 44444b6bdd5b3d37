#include "startup/dorinfo_drop_file.h"

#include <string>
#include <string_view>

#include "startup/door.h"
#include "startup/drop_file.h"
#include "startup/link_setup.h"
#include "startup/number_text.h"

namespace tunx {
namespace {

// The speed of a call at the BBS's own keyboard.
constexpr std::string_view kLocalSpeed = "0";
// Line 10's graphics codes: 2 is colour; 1 is colour only when the command tail gave no
// node number.
constexpr float kColorCode = 2;
constexpr float kColorWithoutNodeCode = 1;

}  // namespace

void ReadDorInfo() {
  DoorState& door = Door();
  door.startupStage = StartupStage::kDorInfoReader;
  OpenDropFile(kDorInfoKind);
  SkipDropLines(3);
  const std::string bbsPort = NextDropLine();
  const std::string speedLine = NextDropLine();
  // The BBS's own keyboard: no port, or port 0.
  const bool bbsKeyboard = bbsPort == "COM0" || bbsPort.empty();
  door.connectSpeed = bbsKeyboard ? std::string(kLocalSpeed) : speedLine;
  SkipDropLines(1);
  const std::string firstName = NextDropLine();
  const std::string lastName = NextDropLine();
  SkipDropLines(1);
  const float graphicsCode = NumberValue(NextDropLine());
  // Lines 11 and 12 must be there even though nothing in them is used.
  SkipDropLines(2);
  door.callerName = firstName + " " + lastName;
  door.snoopOn = true;
  door.graphicsMode = kGraphicsPlain;
  if (graphicsCode == kColorCode || (graphicsCode == kColorWithoutNodeCode && !door.nodeGiven)) {
    door.graphicsMode = kGraphicsColor;
  }
  // Only a capital E counts; a local call, whose speed is "0" by now, always has 8 bits.
  const bool evenParity = door.connectSpeed.find('E') != std::string::npos;
  door.eightBitLine = evenParity ? kSevenBitLine : kEightBitLine;
  // The speed at the start of the line, such as 19200 of "19200 BAUD,N,8,1".
  door.connectSpeed = NumberText(NumberValue(door.connectSpeed));
  SetUpLink();
}

}  // namespace tunx

#include <string>

#include "startup/door.h"
#include "startup/number_text.h"
#include "startup/start_door.h"

namespace tunx {

// DOOR.DEF holds seven items, one a line as a rule: sysop's first and last name, drop
// file, serial port, BBS name, inactivity minutes and the minutes a caller may stay. An
// unquoted comma splits an item in two and shifts the rest.
void ReadDoorDef() {
  DoorState& door = Door();
  Files& files = Host().files;
  const int file = files.OpenInput("DOOR.DEF", InputKind::kRegularFile);
  door.sysopFirstName = files.ReadItem(file);
  door.sysopLastName = files.ReadItem(file);
  door.dropFilePath = files.ReadItem(file);
  door.comPort = files.ReadItem(file);
  door.bbsName = files.ReadItem(file);
  door.inactivityMinutes = files.ReadItem(file);
  const std::string minutesAllowed = files.ReadItem(file);
  door.minutesAllowed = NumberValue(minutesAllowed);
  files.Close(file);
}

}  // namespace tunx

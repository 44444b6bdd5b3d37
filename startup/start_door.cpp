#include "startup/start_door.h"

#include "errors/error_trap.h"
#include "platform/error_report.h"
#include "startup/door.h"
#include "startup/drop_file_dispatch.h"
#include "supervision/chat.h"
#include "supervision/force_off.h"
#include "supervision/hot_keys.h"
#include "supervision/snoop.h"

namespace tunx {

void StartDoor() {
  DoorState& door = Door();
  BindHotKeys(ForceOffDialog, ToggleSnoop, RunChat);
  SetErrorHandler(ErrorTrap);
  door.programTitle = "TUNX Reader";
  door.cursorRow = 0;
  door.cursorCol = 0;
  FillColorMap();
  door.nodeGiven = false;
  ParseCommandLine(Host().commandTail);
  door.startupStage = StartupStage::kConfiguration;
  ReadDoorDef();
  SelectUartPorts();
  DispatchDropFile();
}

}  // namespace tunx

#include "startup/door.h"
#include "startup/start_door.h"

namespace tunx {

// The modem registers of the UART at 0x3F8 for "COM1" (exactly), of the one at 0x2F8 for
// every other name, "COM0" included.
void SelectUartPorts() {
  DoorState& door = Door();
  const bool firstPort = door.comPort == "COM1";
  door.modemControlPort = firstPort ? 0x3FC : 0x2FC;
  door.modemStatusPort = firstPort ? 0x3FE : 0x2FE;
  Host().uart.Attach(door.comPort);
}

}  // namespace tunx

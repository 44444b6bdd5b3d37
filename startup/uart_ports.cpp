#include "platform/uart.h"
#include "startup/door.h"
#include "startup/start_door.h"

namespace tunx {

// The modem registers of the UART at 0x3F8 for "COM1" (exactly), of the one at 0x2F8 for
// every other name, "COM0" included.
void SelectUartPorts() {
  DoorState& door = Door();
  const bool firstPort = door.comPort == "COM1";
  door.modemControlPort = firstPort ? kFirstModemControl : kOtherModemControl;
  door.modemStatusPort = firstPort ? kFirstModemStatus : kOtherModemStatus;
  Host().uart.Attach(door.comPort);
}

}  // namespace tunx

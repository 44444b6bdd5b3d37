/*
 * Ends a remote call whose modem status shows no carrier.
 */
#include "terminal/carrier.h"

#include "platform/uart.h"
#include "startup/door.h"
#include "terminal/program_end.h"

namespace tunx {

void CheckCarrier() {
  const DoorState& door = Door();
  if (door.localMode) return;
  if ((Host().uart.In(door.modemStatusPort) & kCarrierDetectBit) != 0) return;
  // Never returns: it throws ProgramEnd.
  LoseCarrier();
}

}  // namespace tunx

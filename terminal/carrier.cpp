#include "terminal/carrier.h"

#include <cstdint>

#include "startup/door.h"
#include "terminal/program_end.h"

namespace tunx {
namespace {

constexpr std::uint8_t kCarrierDetect = 128;

}  // namespace

void CheckCarrier() {
  const DoorState& door = Door();
  if (door.localMode) return;
  if (Host().uart.In(door.modemStatusPort) >= kCarrierDetect) return;
  if (door.snoopOn) Host().screen.WriteLine("(**CARRIER DROPPED**)");
  EndProgram(ExitStatus::kCarrierLost);
}

}  // namespace tunx

#include "terminal/carrier.h"

#include <csignal>

#include "startup/door.h"

namespace tunx {
namespace {

constexpr std::uint8_t kCarrierDetect = 128;
constexpr std::uint8_t kDtr = 1;

void CloseFilesAndLine() {
  Host().files.CloseAll();
  Host().line.Close();
}

}  // namespace

void CheckCarrier() {
  const DoorState& door = Door();
  if (door.localMode) return;
  if (Host().uart.In(door.modemStatusPort) >= kCarrierDetect) return;
  if (door.snoopOn) Host().screen.WriteLine("(**CARRIER DROPPED**)");
  CloseFilesAndLine();
  throw ProgramEnd{ExitStatus::kCarrierLost};
}

void ExitWithDtr() {
  CloseFilesAndLine();
  // DTR goes up after the port is closed, the last thing the door does to the line; not
  // before a port has been chosen.
  const std::uint16_t port = Door().modemControlPort;
  if (port != 0) Host().uart.Out(port, Host().uart.In(port) | kDtr);
  throw ProgramEnd{ExitStatus::kError};
}

void EndProgram(ExitStatus status) {
  CloseFilesAndLine();
  throw ProgramEnd{status};
}

void StopOnSignal(int signalNumber) {
  EndProgram(signalNumber == SIGHUP ? ExitStatus::kCarrierLost : ExitStatus::kStopped);
}

}  // namespace tunx

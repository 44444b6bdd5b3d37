#include "terminal/program_end.h"

#include <csignal>
#include <cstdint>

#include "platform/uart.h"
#include "startup/door.h"

namespace tunx {
namespace {

// The ends that log the caller off (inactivity, time limit, a logged error) leave DTR
// down, so that the modem drops the caller: on this system closing the line keeps it up.
bool DropsTheCaller(ExitStatus status) {
  return status == ExitStatus::kInactivity || status == ExitStatus::kTimeLimit ||
         status == ExitStatus::kError;
}

// After the line is closed, so that its last bytes leave first.
void LowerDtr() {
  const std::uint16_t port = Door().modemControlPort;
  if (port != 0) Host().uart.Out(port, static_cast<std::uint8_t>(Host().uart.In(port) & ~kDtrBit));
}

}  // namespace

void CloseFilesAndLine() {
  Host().files.CloseAll();
  Host().line.Close();
}

void EndProgram(ExitStatus status) {
  // Only a line the door opened has a caller on it to drop.
  const bool callerOnLine = Host().line.IsOpen();
  CloseFilesAndLine();
  if (callerOnLine && DropsTheCaller(status)) LowerDtr();
  throw ProgramEnd{status};
}

void CheckCarrier() {
  const DoorState& door = Door();
  if (door.localMode) return;
  if ((Host().uart.In(door.modemStatusPort) & kCarrierDetectBit) != 0) return;
  LoseCarrier();
}

void LoseCarrier() {
  if (Door().snoopOn) Host().screen.WriteLine("(**CARRIER DROPPED**)");
  EndProgram(ExitStatus::kCarrierLost);
}

void ExitWithDtr() {
  CloseFilesAndLine();
  // DTR goes up after the port is closed, the last thing the door does to the line; not
  // before a port has been chosen.
  const std::uint16_t port = Door().modemControlPort;
  if (port != 0) Host().uart.Out(port, Host().uart.In(port) | kDtrBit);
  throw ProgramEnd{ExitStatus::kError};
}

void EndAsItStands() { throw ProgramEnd{ExitStatus::kError}; }

void StopOnSignal(int signalNumber) {
  // A hang-up signal is the caller's hang-up, whatever the line has seen of it so far.
  if (signalNumber == SIGHUP) LoseCarrier();
  EndProgram(ExitStatus::kStopped);
}

void ContinueAtMainMenu() { throw BackToMainMenu{}; }

}  // namespace tunx

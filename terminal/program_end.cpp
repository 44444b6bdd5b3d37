#include "terminal/program_end.h"

#include <csignal>
#include <cstdint>

#include "platform/line/uart.h"
#include "startup/door.h"

namespace tunx {
namespace {

// The ends that log the caller off (inactivity, time limit, a logged error) leave DTR
// down, so that the modem drops the caller: on this system closing the line keeps it up.
bool DropsTheCaller(ExitStatus status) {
  return status == ExitStatus::kInactivity || status == ExitStatus::kTimeLimit ||
         status == ExitStatus::kError;
}

// What an end does to the modem's DTR once the line is closed, so that the line's last
// bytes leave first.
enum class Dtr { kAsItIs, kDown, kUp };

// Never before a port has been chosen.
void SetDtr(Dtr dtr) {
  const std::uint16_t port = Door().modemControlPort;
  if (dtr == Dtr::kAsItIs || port == 0) return;
  const std::uint8_t control = Host().uart.In(port);
  Host().uart.Out(port, static_cast<std::uint8_t>(dtr == Dtr::kUp ? control | kDtrBit
                                                                   : control & ~kDtrBit));
}

// Every end but EndAsItStands: the files and the line closed, DTR set, the status thrown.
[[noreturn]] void End(ExitStatus status, Dtr dtr) {
  CloseFilesAndLine();
  SetDtr(dtr);
  throw ProgramEnd{status};
}

}  // namespace

void CloseFilesAndLine() {
  Host().files.CloseAll();
  Host().line.Close();
}

// Only a line the door opened has a caller on it to drop.
void EndProgram(ExitStatus status) { EndProgram(status, Host().line.IsOpen()); }

void EndProgram(ExitStatus status, bool callerOnLine) {
  End(status, callerOnLine && DropsTheCaller(status) ? Dtr::kDown : Dtr::kAsItIs);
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

// DTR goes up after the port is closed, the last thing the door does to the line.
void ExitWithDtr() { End(ExitStatus::kError, Dtr::kUp); }

void EndAsItStands() { throw ProgramEnd{ExitStatus::kError}; }

void StopOnSignal(int signalNumber) {
  Door().stopSignal = signalNumber;
  // A hang-up signal is the caller's hang-up, whatever the line has seen of it so far.
  if (signalNumber == SIGHUP) LoseCarrier();
  EndProgram(ExitStatus::kStopped);
}

void ContinueAtMainMenu() { throw BackToMainMenu{}; }

}  // namespace tunx

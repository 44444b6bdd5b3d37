#include "terminal/program_end.h"

#include <csignal>
#include <cstdint>

#include "startup/door.h"

namespace tunx {
namespace {

constexpr std::uint8_t kDtr = 1;

}  // namespace

void CloseFilesAndLine() {
  Host().files.CloseAll();
  Host().line.Close();
}

void EndProgram(ExitStatus status) {
  CloseFilesAndLine();
  throw ProgramEnd{status};
}

void ExitWithDtr() {
  CloseFilesAndLine();
  // DTR goes up after the port is closed, the last thing the door does to the line; not
  // before a port has been chosen.
  const std::uint16_t port = Door().modemControlPort;
  if (port != 0) Host().uart.Out(port, Host().uart.In(port) | kDtr);
  throw ProgramEnd{ExitStatus::kError};
}

void StopOnSignal(int signalNumber) {
  EndProgram(signalNumber == SIGHUP ? ExitStatus::kCarrierLost : ExitStatus::kStopped);
}

void ContinueAtMainMenu() { throw BackToMainMenu{}; }

}  // namespace tunx

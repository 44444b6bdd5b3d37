#pragma once

// The ways the door ends. A routine that ends the program is [[noreturn]] and throws
// ProgramEnd; the program entry catches it, closes the files and the line, restores the
// sysop's terminal and exits with the status, which tells the BBS how the call ended.
// Continuing at the start of the main menu unwinds the same way, to the menu's loop.
namespace tunx {

enum class ExitStatus : int {
  kReturnedToBbs = 0,
  kCarrierLost = 1,
  kInactivity = 2,
  kTimeLimit = 3,
  kError = 4,
  kStopped = 5,  // SIGTERM or SIGINT from the system
};

struct ProgramEnd {
  ExitStatus status;
};

struct BackToMainMenu {};

[[noreturn]] void ContinueAtMainMenu();

}  // namespace tunx

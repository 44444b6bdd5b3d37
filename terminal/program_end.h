#pragma once

// The ways the door ends, all in one place, and the carrier watch that ends it. A routine
// that ends the program is [[noreturn]] and throws ProgramEnd, once the files and the line
// are closed (but for EndAsItStands); the program entry catches it, restores the sysop's
// terminal and exits with the status, which tells the BBS how the call ended. Continuing
// at the start of the main menu unwinds the same way, to the menu's loop.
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

// The carrier watch: a caller on a line whose modem has dropped the carrier is gone, and
// the call ends as LoseCarrier ends it. Nothing happens in local mode.
void CheckCarrier();
// Closes every file and the line; the first half of every end.
void CloseFilesAndLine();
// Ends the program at once; the line is closed without raising DTR again, and the ends
// that log the caller off (inactivity, time limit, a logged error) lower it when a caller
// is on the door's line: while it is open, or, for an end whose line the door has just
// closed itself (the error log is written with the line closed), as callerOnLine says.
[[noreturn]] void EndProgram(ExitStatus status);
[[noreturn]] void EndProgram(ExitStatus status, bool callerOnLine);
// The caller has hung up: the note on the sysop's screen when snoop is on, then the end
// with status 1. Every hang-up ends here, however the door learnt of it.
[[noreturn]] void LoseCarrier();
// Ends the program after a failure, handing the modem's DTR back raised.
[[noreturn]] void ExitWithDtr();
// Ends the program after a failure that came while the error trap ran, leaving the files
// and the line as they are, since closing them could fail once more; the program entry
// closes what is left.
[[noreturn]] void EndAsItStands();
// The door's handler for SIGTERM, SIGINT and SIGHUP: a hang-up ends the call as a lost
// carrier does, the others as stopped.
[[noreturn]] void StopOnSignal(int signalNumber);

[[noreturn]] void ContinueAtMainMenu();

}  // namespace tunx

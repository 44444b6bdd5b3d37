#pragma once

#include <signal.h>

// Tells the console that the sysop's terminal may have sent something, without a system
// call: the kernel raises SIGIO when input arrives on the terminal, curses' SIGWINCH marks
// a resize, and the handlers only set a mark. Looking for a hot key between two outputs
// then costs nothing while the sysop types nothing.
namespace tunx {

// Asks for SIGIO on input at the terminal fd and marks every arrival and every resize.
// Returns false, and changes nothing, when the terminal cannot signal its input.
bool WatchTerminalInput(int fd);
// Gives the terminal and both signals back as they were. Safe to call when not watching.
void UnwatchTerminalInput();
// Whether input may have arrived since the last call: true once after each signal, and
// always while nothing is watched.
bool TakeTerminalInputNews();

// Holds both signals back for its lifetime, so that none cuts short a read or a wait that
// curses makes while it decodes a key.
class TerminalInputHold {
 public:
  TerminalInputHold();
  ~TerminalInputHold();
  TerminalInputHold(const TerminalInputHold&) = delete;
  TerminalInputHold& operator=(const TerminalInputHold&) = delete;

 private:
  bool held_ = false;
  sigset_t savedMask_{};
};

}  // namespace tunx

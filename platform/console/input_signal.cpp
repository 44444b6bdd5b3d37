/*
 * Keeps one process-wide mark that the SIGIO and SIGWINCH handlers set and TakeTerminalInputNews
 * clears. WatchTerminalInput saves the earlier handlers and the terminal's O_ASYNC state, and
 * UnwatchTerminalInput puts them back. One terminal is watched at a time. TerminalInputHold only
 * blocks the signals, so one raised meanwhile stays pending and sets the mark once the hold ends.
 */
#include "platform/console/input_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace tunx {
namespace {

// Starts set: input may have come before anything was watched.
volatile std::sig_atomic_t inputNews = 1;
int watchedFd = -1;
bool asyncBefore = false;
struct sigaction savedIo {};
struct sigaction savedResize {};

void OnInput(int) { inputNews = 1; }

// Curses learns of a resize through its own handler, which is still called.
void OnResize(int signalNumber, siginfo_t* info, void* context) {
  inputNews = 1;
  // SA_SIGINFO tells which of the two handler members is the valid one.
  if ((savedResize.sa_flags & SA_SIGINFO) != 0) {
    if (savedResize.sa_sigaction != nullptr) savedResize.sa_sigaction(signalNumber, info, context);
  } else if (savedResize.sa_handler != SIG_DFL && savedResize.sa_handler != SIG_IGN &&
             savedResize.sa_handler != nullptr) {
    savedResize.sa_handler(signalNumber);
  }
}

sigset_t BothSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGIO);
  sigaddset(&set, SIGWINCH);
  return set;
}

}  // namespace

bool WatchTerminalInput(int fd) {
  // A second call keeps the first terminal, whatever fd it is given.
  if (watchedFd >= 0) return true;
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  struct sigaction io {};
  io.sa_handler = OnInput;
  sigemptyset(&io.sa_mask);
  // Reads and writes that the signal interrupts go on by themselves.
  io.sa_flags = SA_RESTART;
  // The handler goes in before O_ASYNC is turned on, because an unhandled SIGIO ends the process
  // by default.
  if (sigaction(SIGIO, &io, &savedIo) != 0) return false;
  if (fcntl(fd, F_SETOWN, getpid()) != 0 || fcntl(fd, F_SETFL, flags | O_ASYNC) != 0) {
    sigaction(SIGIO, &savedIo, nullptr);
    return false;
  }
  struct sigaction resize {};
  resize.sa_sigaction = OnResize;
  sigemptyset(&resize.sa_mask);
  resize.sa_flags = SA_RESTART | SA_SIGINFO;
  sigaction(SIGWINCH, &resize, &savedResize);
  watchedFd = fd;
  asyncBefore = (flags & O_ASYNC) != 0;
  inputNews = 1;
  return true;
}

void UnwatchTerminalInput() {
  if (watchedFd < 0) return;
  const int savedErrno = errno;
  const int flags = fcntl(watchedFd, F_GETFL);
  // Signalling stops before the old SIGIO handler returns, for the same reason; a terminal that
  // had O_ASYNC before keeps it.
  if (flags >= 0 && !asyncBefore) fcntl(watchedFd, F_SETFL, flags & ~O_ASYNC);
  sigaction(SIGWINCH, &savedResize, nullptr);
  sigaction(SIGIO, &savedIo, nullptr);
  watchedFd = -1;
  inputNews = 1;
  errno = savedErrno;
}

bool TakeTerminalInputNews() {
  if (watchedFd < 0) return true;
  if (inputNews == 0) return false;
  // Cleared before the caller looks at the terminal, so input arriving during that look sets the
  // mark again and is not lost.
  inputNews = 0;
  return true;
}

TerminalInputHold::TerminalInputHold() {
  if (watchedFd < 0) return;
  const sigset_t both = BothSignals();
  held_ = sigprocmask(SIG_BLOCK, &both, &savedMask_) == 0;
}

TerminalInputHold::~TerminalInputHold() {
  // Restores the saved mask rather than unblocking, so a signal blocked before the hold stays
  // blocked.
  if (held_) sigprocmask(SIG_SETMASK, &savedMask_, nullptr);
}

}  // namespace tunx

#pragma once

// SIGTERM, SIGINT and SIGHUP end the door through the same unwinding as every other end,
// so that the line is closed and the sysop's terminal restored. The signal handler only
// records the signal and wakes the waiter; the door learns of it at its next wait.
namespace tunx {

using StopHandler = void (*)(int signalNumber);

// Installs the signal handlers (SIGPIPE and SIGXFSZ are ignored: the write that met them
// fails instead) and the door's handler for a stop. Returns 0, or the errno of the step
// that failed: without them the door could not be stopped cleanly.
[[nodiscard]] int InstallStopSignals(StopHandler handler);
// A descriptor that becomes readable when a stop signal arrives, for the waiter's poll.
int StopSignalFd();
// Calls the stop handler when a stop signal has arrived; otherwise returns.
void ActOnStopSignal();
// How many hang-up signals (SIGHUP) have arrived so far: one that arrives while the
// caller's line is open is news of the caller's hang-up to the line.
int HangUpSignals();

}  // namespace tunx

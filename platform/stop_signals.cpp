#include "platform/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace tunx {
namespace {

volatile std::sig_atomic_t pendingSignal = 0;
volatile std::sig_atomic_t hangUpSignals = 0;
// The self-pipe: the signal handler writes a byte to wakeWrite, the waiter polls wakeRead.
volatile std::sig_atomic_t wakeWrite = -1;
int wakeRead = -1;
StopHandler theHandler = nullptr;

void OnStopSignal(int signalNumber) {
  const int savedErrno = errno;
  pendingSignal = signalNumber;
  if (signalNumber == SIGHUP) hangUpSignals = hangUpSignals + 1;
  if (wakeWrite >= 0) {
    const char byte = 1;
    // A full pipe already wakes the waiter, so a failed write loses nothing.
    [[maybe_unused]] const auto written = write(wakeWrite, &byte, 1);
  }
  errno = savedErrno;
}

void DrainWakePipe() {
  char bytes[64];
  while (read(wakeRead, bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

int InstallStopSignals(StopHandler handler) {
  theHandler = handler;
  if (wakeRead < 0) {
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return errno;
    wakeRead = fds[0];
    wakeWrite = fds[1];
  }
  // Without SA_RESTART, so that a blocking write to the caller is interrupted too.
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
    if (sigaction(signalNumber, &action, nullptr) != 0) return errno;
  }
  // Past the file-size limit a write fails with EFBIG, which is reported, instead of the
  // signal killing the door.
  action.sa_handler = SIG_IGN;
  for (int signalNumber : {SIGPIPE, SIGXFSZ}) {
    if (sigaction(signalNumber, &action, nullptr) != 0) return errno;
  }
  return 0;
}

int StopSignalFd() { return wakeRead; }

int HangUpSignals() { return hangUpSignals; }

void ActOnStopSignal() {
  const int signalNumber = pendingSignal;
  if (signalNumber == 0) return;
  pendingSignal = 0;
  if (wakeRead >= 0) DrainWakePipe();
  if (theHandler != nullptr) theHandler(signalNumber);
}

}  // namespace tunx

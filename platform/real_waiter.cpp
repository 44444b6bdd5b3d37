#include "platform/real_waiter.h"

#include <poll.h>
#include <sched.h>

#include <algorithm>

#include "platform/stop_signals.h"

namespace tunx {
namespace {

// No wake-up is needed before a deadline; this only bounds one round of a long wait.
constexpr std::int64_t kLongestRoundMs = 60'000;
constexpr short kBroken = POLLHUP | POLLERR | POLLNVAL;

}  // namespace

int RealWaiter::TimeoutFor(std::optional<std::int64_t> wakeAt) {
  if (!wakeAt) return -1;
  return static_cast<int>(std::min(clock_.MillisecondsUntil(*wakeAt), kLongestRoundMs));
}

void RealWaiter::Wait(std::optional<std::int64_t> wakeAt) {
  line_.Flush();
  // The system moves what the door wrote to the caller on in work it queues, often on
  // this processor; drawing the console first (hundreds of microseconds of terminal
  // output) would hold the caller's bytes back until it is done.
  if (line_.BytesDelivered() != deliveredAtDraw_ && console_.HasChanges()) sched_yield();
  deliveredAtDraw_ = line_.BytesDelivered();
  console_.Flush();
  ActOnStopSignal();
  // A hang-up found by the flush above, or while the door read or wrote since it last
  // looked at the carrier, is news of its own: the line is not polled once it is down.
  if (line_.IsOpen() && line_.HangUpUntold()) {
    line_.TellHangUp();
    return;
  }
  const bool keysWaiting = KeyNews() && console_.HasPendingInput();
  const bool callerWaiting = CallerNews() && line_.HasBufferedInput();
  if (keysWaiting || callerWaiting) {
    if (keysWaiting) keysSeenAt_ = keyboard_.Taken();
    if (callerWaiting) callerSeenAt_ = CallerProgress();
    return;
  }
  const int timeoutMs = TimeoutFor(wakeAt);
  if (timeoutMs != 0) SleepUntilSomething(timeoutMs);
  if (line_.IsOpen()) line_.TellHangUp();
  ActOnStopSignal();
}

void RealWaiter::SleepUntilSomething(int timeoutMs) {
  pollfd fds[3];
  nfds_t count = 0;
  pollfd* keys = nullptr;
  pollfd* caller = nullptr;
  if (console_.Started() && console_.InputFd() >= 0 && !consoleGone_) {
    keys = &fds[count++];
    *keys = {console_.InputFd(), POLLIN, 0};
  }
  if (line_.IsOpen() && !line_.HungUp() && CallerNews()) {
    caller = &fds[count++];
    *caller = {line_.ReadFd(), POLLIN | POLLRDHUP, 0};
  }
  if (StopSignalFd() >= 0) fds[count++] = {StopSignalFd(), POLLIN, 0};

  if (poll(fds, count, timeoutMs) <= 0) return;
  if (keys != nullptr && keys->revents != 0) {
    console_.Pump();
    if (console_.HasPendingInput()) keysSeenAt_ = keyboard_.Taken();
    if ((keys->revents & kBroken) != 0) consoleGone_ = true;
  }
  if (caller != nullptr && caller->revents != 0) {
    callerSeenAt_ = CallerProgress();
    // Input still to be read marks no hang-up yet: reading it finds the end.
    if ((caller->revents & POLLIN) == 0 && (caller->revents & kBroken) != 0) line_.MarkHungUp();
  }
}

}  // namespace tunx

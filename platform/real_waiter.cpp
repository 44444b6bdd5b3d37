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

bool RealWaiter::HangUpNews() {
  const bool hungUp = line_.IsOpen() && line_.HungUp();
  const bool news = hungUp && !hangUpSeen_;
  hangUpSeen_ = hungUp;
  return news;
}

bool RealWaiter::KeysWaiting() const {
  const ConsoleServer* server = keyboard_.Server();
  return console_.HasPendingInput() || (server != nullptr && server->HasPendingInput());
}

bool RealWaiter::DepartureNews() {
  const ConsoleServer* server = keyboard_.Server();
  if (server == nullptr || server->Departures() == departuresSeen_) return false;
  departuresSeen_ = server->Departures();
  return true;
}

void RealWaiter::Wait(std::optional<std::int64_t> wakeAt) {
  line_.DeliverWithoutWaiting();
  // The system moves what the door wrote to the caller on in work it queues, often on
  // this processor; drawing the console first (hundreds of microseconds of terminal
  // output) would hold the caller's bytes back until it is done.
  if (line_.BytesDelivered() != deliveredAtDraw_ && console_.HasChanges()) sched_yield();
  deliveredAtDraw_ = line_.BytesDelivered();
  console_.Flush();
  if (ConsoleServer* server = keyboard_.Server()) server->Flush();
  ActOnStopSignal();
  // A hang-up found while the door read or wrote since its last wait is news of its own,
  // and so is a console that went while the door was busy.
  if (HangUpNews() || DepartureNews()) return;
  const bool keysWaiting = KeyNews() && KeysWaiting();
  const bool callerWaiting = CallerNews() && line_.HasBufferedInput();
  if (keysWaiting || callerWaiting) {
    if (keysWaiting) keysSeenAt_ = keyboard_.Taken();
    if (callerWaiting) callerSeenAt_ = CallerProgress();
    return;
  }
  SleepUntilSomething(wakeAt);
  HangUpNews();
  ActOnStopSignal();
}

void RealWaiter::SleepUntilSomething(std::optional<std::int64_t> wakeAt) {
  for (;;) {
    // A line with modem lines is looked at between slices of the sleep; nothing but the
    // deadline and what arrives ends the sleep.
    const int timeoutMs = TimeoutFor(wakeAt);
    const int lineLimitMs = line_.LongestSleepMs();
    const bool sliced = lineLimitMs >= 0 && (timeoutMs < 0 || timeoutMs > lineLimitMs);
    const int sliceMs = sliced ? lineLimitMs : timeoutMs;
    if (sliceMs == 0 && !line_.HasPendingOutput()) return;

    pollfd fds[4 + ConsoleServer::kMostEntries];
    nfds_t count = 0;
    pollfd* keys = nullptr;
    if (console_.Started() && console_.InputFd() >= 0 && !consoleGone_) {
      keys = &fds[count++];
      *keys = {console_.InputFd(), POLLIN, 0};
    }
    const RealSerialLine::WaitEntries entries = line_.EntriesForWait(CallerNews());
    pollfd* callerIn = &fds[count++];
    *callerIn = entries.input;
    pollfd* callerOut = &fds[count++];
    *callerOut = entries.output;
    pollfd* stop = &fds[count++];
    *stop = {StopSignalFd(), POLLIN, 0};
    ConsoleServer* server = keyboard_.Server();
    const pollfd* serverEntries = &fds[count];
    const std::size_t serverCount = server != nullptr ? server->AddWaitEntries(&fds[count]) : 0;
    count += serverCount;

    const int ready = poll(fds, count, sliceMs);
    if (ready < 0) return;
    line_.AfterWait(callerIn->revents, callerOut->revents);
    if (ready == 0) {
      if (!sliced || line_.HungUp()) return;
      continue;
    }
    bool woken = false;
    if (keys != nullptr && keys->revents != 0) {
      console_.Pump();
      if (console_.HasPendingInput()) keysSeenAt_ = keyboard_.Taken();
      if ((keys->revents & kBroken) != 0) consoleGone_ = true;
      woken = true;
    }
    if ((callerIn->revents & ~POLLOUT) != 0) {
      callerSeenAt_ = CallerProgress();
      woken = true;
    }
    if (stop->revents != 0) woken = true;
    if (serverCount != 0 && server->AfterWait(serverEntries, serverCount)) {
      if (server->HasPendingInput()) keysSeenAt_ = keyboard_.Taken();
      DepartureNews();
      woken = true;
    }
    if (woken || line_.HungUp() || sliceMs == 0) return;
    // Only room for output came: it has been handed on; sleep on.
  }
}

}  // namespace tunx

#pragma once

#include <cstdint>
#include <optional>

#include "platform/console.h"
#include "platform/real_clock.h"
#include "platform/real_serial_line.h"
#include "platform/waiter.h"

// Sleeps in poll() on the sysop's keyboard, the caller's line and the stop signals, with
// the next deadline as its time-out: an idle door costs no processor time.
namespace tunx {

class RealWaiter : public Waiter {
 public:
  RealWaiter(Console& console, RealSerialLine& line, RealClock& clock)
      : console_(console), line_(line), clock_(clock) {}

  // Delivers the caller's pending output and draws the local screen first. Input from the
  // caller wakes one wait only until the door takes a character: a door that waits for
  // the sysop's keys alone (a typed line) sleeps on while the caller types ahead.
  void Wait(std::optional<std::int64_t> wakeAt) override;

 private:
  // The poll time-out for a deadline: -1 for none, 0 when it has come.
  int TimeoutFor(std::optional<std::int64_t> wakeAt);
  bool CallerNews() const { return line_.CharsTaken() != callerSeenAt_; }
  void SleepUntilSomething(int timeoutMs);

  Console& console_;
  RealSerialLine& line_;
  RealClock& clock_;
  // The count of characters taken when input from the caller last woke a wait.
  std::uint64_t callerSeenAt_ = ~std::uint64_t{0};
  // Set once the console's descriptor has reported an error or a hang-up, so that it
  // cannot keep waking every wait.
  bool consoleGone_ = false;
};

}  // namespace tunx

#pragma once

#include <cstdint>
#include <optional>

#include "platform/console/console.h"
#include "platform/console/counted_keyboard.h"
#include "platform/real_clock.h"
#include "platform/line/real_serial_line.h"
#include "platform/waiter.h"

// Sleeps in poll() on the sysop's keyboard (or the console socket), the caller's line and
// the stop signals, with
// the next deadline as its time-out: an idle door costs no processor time. Output the line
// still holds is delivered while it sleeps, as the caller makes room for it.
namespace tunx {

class RealWaiter : public Waiter {
 public:
  RealWaiter(Console& console, const CountedKeyboard& keyboard, RealSerialLine& line,
             RealClock& clock)
      : console_(console), keyboard_(keyboard), line_(line), clock_(clock) {}

  // Hands the caller's pending output to the system and draws the local screen first.
  // Input that the door leaves waiting is for a later step (a typed line leaves the hot
  // keys and the caller's characters): waiting keys, or the caller's waiting input, wake a
  // wait again only once the door has taken one of them. A hang-up wakes one wait.
  void Wait(std::optional<std::int64_t> wakeAt) override;

 private:
  // The poll time-out for a deadline: -1 for none, 0 when it has come.
  int TimeoutFor(std::optional<std::int64_t> wakeAt);
  bool KeyNews() const { return keyboard_.Taken() != keysSeenAt_; }
  bool KeysWaiting() const;
  // Whether a console on the socket has gone since a wait last returned for it.
  bool DepartureNews();
  // Moves when the door takes a character or reads from the caller: bytes that carried
  // nothing for the door (telnet negotiation) leave the line worth watching.
  std::uint64_t CallerProgress() const { return line_.CharsTaken() + line_.BytesReceived(); }
  bool CallerNews() const { return CallerProgress() != callerSeenAt_; }
  // Whether the line has hung up since a wait last returned for it.
  bool HangUpNews();
  void SleepUntilSomething(std::optional<std::int64_t> wakeAt);

  Console& console_;
  const CountedKeyboard& keyboard_;
  RealSerialLine& line_;
  RealClock& clock_;
  // The count of keys taken and the caller's progress when waiting keys, or input from the
  // caller, last ended a wait.
  std::uint64_t keysSeenAt_ = ~std::uint64_t{0};
  std::uint64_t callerSeenAt_ = ~std::uint64_t{0};
  bool hangUpSeen_ = false;
  // Set once the console's descriptor has reported an error or a hang-up, so that it
  // cannot keep waking every wait.
  bool consoleGone_ = false;
  // The caller's bytes delivered when the console was last drawn.
  std::uint64_t deliveredAtDraw_ = 0;
  // The socket console's departures when a wait last returned for one.
  std::uint64_t departuresSeen_ = 0;
};

}  // namespace tunx

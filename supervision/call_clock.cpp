#include "supervision/call_clock.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "startup/door.h"
#include "startup/number_text.h"
#include "terminal/output.h"
#include "terminal/program_end.h"

namespace tunx {
namespace {

constexpr float kWarningSeconds = 180;
constexpr float kWarningFromMinutes = 5;

}  // namespace

std::int64_t FirstSecondAfter(float moment) {
  // Far beyond any call, and small enough that nothing overflows.
  constexpr float kFar = 1e15F;
  if (!(moment > -kFar)) return static_cast<std::int64_t>(-kFar);
  if (!(moment < kFar)) return static_cast<std::int64_t>(kFar);
  return static_cast<std::int64_t>(std::floor(moment)) + 1;
}

// The platform's count goes on past midnight (86400 and more on the next day), so every
// time value of the call stays on one scale and nothing here may reduce it to one day.
float SecondsOfDay() { return static_cast<float>(Host().clock.SecondsOfDay()); }

// A part minute is dropped towards zero, also once the time has run out.
float MinutesLeft() { return std::trunc((Door().endTime - SecondsOfDay()) / 60); }

void StartCallClock() {
  DoorState& door = Door();
  door.endTime = SecondsOfDay() + door.minutesAllowed * 60;
  door.colorOn = door.graphicsMode == kGraphicsColor ? kFlagOn : kFlagOff;
}

void CheckTimeLimit(float now) {
  DoorState& door = Door();
  if (now <= door.endTime) return;
  door.sendText = "TIME LIMIT EXCEEDED!";
  EmitText();
  EndProgram(ExitStatus::kTimeLimit);
}

// Once armed, warns in the last three minutes whenever the whole minutes left have fallen
// below the last warning: at 2, at 1 and at 0 minutes; after the last one it disarms.
void CheckTimeWarning(float now) {
  DoorState& door = Door();
  if (door.warnArmed != kFlagOn) return;
  if (!(now > door.endTime - kWarningSeconds)) return;
  const float minutes = MinutesLeft();
  if (!(minutes < door.warnMinutes)) return;
  // The warning is the door's own: the text of the work it interrupts stays the last one
  // sent, for a chat to send again.
  std::string interrupted = std::move(door.sendText);
  door.sendText = "** YOU HAVE" + NumberText(minutes) + " MINUTES REMAINING!! **";
  if (!door.localMode) Host().line.Write("\x07\r");
  EmitText();
  door.sendText = std::move(interrupted);
  door.warnMinutes = MinutesLeft();
  door.warnArmed = door.warnMinutes > 0 ? kFlagOn : kFlagOff;
}

std::int64_t NextTimeCheckSecond() {
  const DoorState& door = Door();
  const std::int64_t limit = FirstSecondAfter(door.endTime);
  if (door.warnArmed != kFlagOn) return limit;
  // A warning falls due inside the last three minutes once the whole minutes left are
  // fewer than warnMinutes.
  const std::int64_t warning = std::max(FirstSecondAfter(door.endTime - kWarningSeconds),
                                        FirstSecondAfter(door.endTime - 60 * door.warnMinutes));
  return std::min(limit, warning);
}

void ArmTimeWarning() {
  DoorState& door = Door();
  if (door.warnMinutes < kWarningFromMinutes) door.warnMinutes = kWarningFromMinutes;
  door.warnArmed = kFlagOn;
}

}  // namespace tunx

#pragma once

#include <cstdint>
#include <optional>

// The caller's time limit and the remaining-time warning.
namespace tunx {

float SecondsOfDay();
// The caller's whole minutes left: 179 seconds are 2 minutes.
float MinutesLeft();
void StartCallClock();
// Both take the time of day the caller's output was sent at, one reading of the clock.
void CheckTimeLimit(float now);
void CheckTimeWarning(float now);
// Arms the remaining-time warning, raising warnMinutes to 5 when it is lower: from the link
// set-up on, and again whenever the end of the call is moved.
void ArmTimeWarning();
// The first whole second of the clock past a moment: the time checks and the inactivity
// time-out act once the clock is past theirs.
std::int64_t FirstSecondAfter(float moment);
// The first second at which CheckTimeLimit or CheckTimeWarning has something to do, so
// that a door asleep at a prompt wakes for it.
std::int64_t NextTimeCheckSecond();

}  // namespace tunx

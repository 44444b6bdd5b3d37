#pragma once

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

}  // namespace tunx

#pragma once

// The caller's time limit and the remaining-time warning.
namespace tunx {

float SecondsOfDay();
// The caller's whole minutes left: 179 seconds are 2 minutes.
float MinutesLeft();
void StartCallClock();
void CheckTimeLimit();
void CheckTimeWarning();
// Arms the remaining-time warning, raising warnMinutes to 5 when it is lower: from the link
// set-up on, and again whenever the end of the call is moved.
void ArmTimeWarning();

}  // namespace tunx

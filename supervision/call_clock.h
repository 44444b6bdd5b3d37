#pragma once

// The caller's time limit and the remaining-time warning.
namespace tunx {

float SecondsOfDay();
void StartCallClock();
void CheckTimeLimit();
void CheckTimeWarning();

}  // namespace tunx

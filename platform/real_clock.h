#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"

// The system's clock. SecondsOfDay counts on from the local time of day read when the
// clock was made, by the monotonic clock: it passes 86400 at midnight instead of falling
// back to 0, and a change of the system time does not move it. The texts show the local
// wall clock at the moment they are asked for, as the sysop's own clock does.
namespace tunx {

class RealClock : public Clock {
 public:
  RealClock();

  std::int64_t SecondsOfDay() override;
  std::string TimeText() override;
  std::string DateText() override;
  // Milliseconds until SecondsOfDay first reaches secondOfDay; 0 when it already has.
  std::int64_t MillisecondsUntil(std::int64_t secondOfDay);

 private:
  // Nanoseconds since the start day's midnight, now.
  std::int64_t NanosecondsOfDay() const;

  std::int64_t startOfDayNs_ = 0;
  std::int64_t startMonotonicNs_ = 0;
};

}  // namespace tunx

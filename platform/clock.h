#pragma once

#include <cstdint>
#include <string>

namespace tunx {

class Clock {
 public:
  virtual ~Clock() = default;
  // Whole seconds since the midnight that began the door's first day: it goes on past
  // 86400 after midnight and follows a monotonic clock, so limits hold across midnight and
  // across a change of the system clock.
  virtual std::int64_t SecondsOfDay() = 0;
  // The local time of day as HH:MM:SS and the date as MM-DD-YYYY.
  virtual std::string TimeText() = 0;
  virtual std::string DateText() = 0;
};

}  // namespace tunx

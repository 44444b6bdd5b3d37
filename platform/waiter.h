#pragma once

#include <cstdint>
#include <optional>

namespace tunx {

class Waiter {
 public:
  virtual ~Waiter() = default;
  // Sleeps until a key or hot key, a byte or a hang-up on the line, a signal, or the moment
  // the clock's SecondsOfDay reaches wakeAt, whichever comes first; with no wakeAt there is
  // no deadline. Returns at once when input is already waiting. Callers look again at what
  // woke them: a return promises nothing.
  virtual void Wait(std::optional<std::int64_t> wakeAt) = 0;
};

}  // namespace tunx

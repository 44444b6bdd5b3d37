#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/console.h"
#include "platform/keyboard.h"

// The sysop's keyboard as the door reads it: the console's keys, counted as the door takes
// them, so that the waiter can tell keys the door has left waiting from keys it has not yet
// been woken for.
namespace tunx {

class CountedKeyboard : public Keyboard {
 public:
  explicit CountedKeyboard(Console& console) : console_(console) {}

  std::optional<std::string> PollKey() override;
  unsigned TakeHotKeys() override;
  // How many keys and hot-key presses the door has taken so far.
  std::uint64_t Taken() const { return taken_; }

 private:
  Console& console_;
  std::uint64_t taken_ = 0;
};

}  // namespace tunx

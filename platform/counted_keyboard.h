#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/console.h"
#include "platform/keyboard.h"

// The sysop's keyboard as the door reads it: the console's keys, counted as the door takes
// them, so that the waiter can tell keys the door has left waiting from keys it has not yet
// been woken for.
namespace tunx {

class CountedKeyboard : public Keyboard {
 public:
  // `attended` tells whether the console runs; by default, whether it has started.
  explicit CountedKeyboard(Console& console, std::function<bool()> attended = {})
      : console_(console), attended_(std::move(attended)) {}

  std::optional<std::string> PollKey() override {
    std::optional<std::string> key = console_.PollKey();
    if (key) ++taken_;
    return key;
  }
  unsigned TakeHotKeys() override {
    const unsigned pressed = console_.TakeHotKeys();
    if (pressed != 0) ++taken_;
    return pressed;
  }
  bool Attended() override { return attended_ ? attended_() : console_.Started(); }
  // How many keys and hot-key presses the door has taken so far.
  std::uint64_t Taken() const { return taken_; }

 private:
  Console& console_;
  std::function<bool()> attended_;
  std::uint64_t taken_ = 0;
};

}  // namespace tunx

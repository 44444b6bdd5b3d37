#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The sysop's local keyboard.
namespace tunx {

// Bits of the hot-key mask.
enum HotKey : unsigned {
  kHotKeyF8 = 1,
  kHotKeyF9 = 2,
  kHotKeyF10 = 4,
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // One waiting key, never blocking: a single character, or character 0 followed by the PC
  // scan code for an extended key. Enter is 13, Backspace 8, ESC 27. F8, F9 and F10 never
  // come this way.
  virtual std::optional<std::string> PollKey() = 0;
  // Keys and hot keys come in the order they were typed: PollKey gives nothing while a hot
  // key comes first, and TakeHotKeys takes the hot keys that come first, as HotKey bits
  // (presses of one key in a row count once).
  virtual unsigned TakeHotKeys() = 0;
  // Whether a sysop's keyboard is there at all, so that a call at the local keyboard can
  // be answered.
  virtual bool Attended() = 0;
  // How many times a console the sysop attached from elsewhere has gone (detached,
  // closed or killed), so that a question or a chat waiting for the sysop ends as if
  // they had answered it.
  virtual std::uint64_t Departures() const { return 0; }
};

}  // namespace tunx

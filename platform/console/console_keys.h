#pragma once

#include <string>

// How the console turns what curses reads from the sysop's terminal into PC keys.
namespace tunx::console {

struct KeyEvent {
  enum class Kind { kNothing, kKey, kHotKey, kResize };
  Kind kind = Kind::kNothing;
  // For a key: one character, or character 0 and a PC scan code.
  std::string key;
  // For a hot key: its HotKey bit.
  unsigned hotKey = 0;
};

// Decodes one successful get_wch: a curses key code when isKeyCode, a character otherwise.
KeyEvent DecodeKey(bool isKeyCode, unsigned value);

// Teaches curses the cursor, editing and function key sequences of the common terminals
// that the terminal description lacks, so that a terminal in either cursor mode, or one
// whose TERM is slightly wrong, still gives whole keys.
void DefineCommonKeys();

}  // namespace tunx::console

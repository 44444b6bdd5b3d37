#pragma once

// The control characters the door's editors act on, typed by the caller or the sysop.
namespace tunx {

inline constexpr char kBackspace = 8;
inline constexpr char kEnter = 13;
inline constexpr char kEscape = 27;
// What Linux terminals, telnet and ssh clients send for their Backspace key.
inline constexpr char kDelete = 127;

}  // namespace tunx

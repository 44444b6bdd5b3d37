#pragma once

// What the machine's terminal descriptions say of a terminal type, asked before curses
// opens a screen for it.
namespace tunx::console {

// Whether the machine has a description of the type that can place the cursor, which a
// console screen needs (TERM=dumb or a plain printer cannot). Reads the description on its
// own and lets it go again: curses keeps the memory of a screen it failed to open for a
// type it does not know.
bool CanDrawOn(const char* type, int fd);

}  // namespace tunx::console

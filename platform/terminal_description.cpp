/*
 * Loads the type's terminfo entry, looks for its cursor-addressing string and frees the entry
 * again.
 */
#include "platform/terminal_description.h"

#include <curses.h>
#include <term.h>

namespace tunx::console {

bool CanDrawOn(const char* type, int fd) {
  int found = 0;
  // Because `found` is passed, setupterm returns an error rather than printing a message and
  // exiting.
  if (setupterm(type, fd, &found) != OK) return false;
  const char* move = tigetstr("cup");
  const bool canMove = move != nullptr && move != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  return canMove;
}

}  // namespace tunx::console

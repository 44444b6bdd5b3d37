/*
 * Looks up one key in the terminfo database by loading the terminal type for the moment, then puts
 * the caller's current terminal back.
 */
#include "terminal_keys.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace tunx::testing {

std::optional<std::string> TerminalKeySequence(const char* term, const char* key) {
  TERMINAL* const before = cur_term;
  // Given a status pointer, setupterm returns its error; with null it would print a message and
  // exit.
  int status = 0;
  if (setupterm(term, STDOUT_FILENO, &status) != OK) {
    set_curterm(before);
    return std::nullopt;
  }
  TERMINAL* const loaded = cur_term;
  const char* const sequence = tigetstr(key);
  std::optional<std::string> result;
  // Copied before del_curterm frees the description. Both null and -1 mean that there is no such
  // string.
  if (sequence != nullptr && sequence != reinterpret_cast<const char*>(-1)) result = sequence;
  set_curterm(before);
  del_curterm(loaded);
  return result;
}

}  // namespace tunx::testing

/*
 * Both calls pass the console's answer through unchanged and raise one shared count only when
 * something was taken.
 */
#include "platform/counted_keyboard.h"

namespace tunx {

std::optional<std::string> CountedKeyboard::PollKey() {
  std::optional<std::string> key = console_.PollKey();
  if (key) ++taken_;
  return key;
}

unsigned CountedKeyboard::TakeHotKeys() {
  const unsigned pressed = console_.TakeHotKeys();
  if (pressed != 0) ++taken_;
  return pressed;
}

}  // namespace tunx

/*
 * Hands out entries from the front only: TakeKey stops at a hot key and TakeHotKeys at an ordinary
 * key, so draining the queue takes both.
 */
#include "platform/console/key_queue.h"

namespace tunx {

std::optional<std::string> KeyQueue::TakeKey() {
  if (entries_.empty() || entries_.front().hotKey != 0) return std::nullopt;
  std::string key = std::move(entries_.front().key);
  entries_.pop_front();
  return key;
}

unsigned KeyQueue::TakeHotKeys() {
  unsigned pressed = 0;
  while (!entries_.empty() && entries_.front().hotKey != 0) {
    pressed |= entries_.front().hotKey;
    entries_.pop_front();
  }
  return pressed;
}

}  // namespace tunx

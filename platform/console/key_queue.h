#pragma once

#include <deque>
#include <optional>
#include <string>

// The sysop's keys in the order they were typed, hot keys among them. A key typed after a
// hot key waits until that hot key has been taken, so that the answer typed after F8
// reaches the force-off question and not the prompt it interrupted.
namespace tunx {

class KeyQueue {
 public:
  void PushKey(std::string key) { entries_.push_back({std::move(key), 0}); }
  void PushHotKey(unsigned hotKey) { entries_.push_back({{}, hotKey}); }
  bool Empty() const { return entries_.empty(); }
  // The first key, unless the queue is empty or starts with a hot key.
  std::optional<std::string> TakeKey();
  // The hot keys at the front of the queue, as a mask; presses of one key count once.
  unsigned TakeHotKeys();

 private:
  struct Entry {
    std::string key;
    unsigned hotKey;  // 0 for an ordinary key
  };
  std::deque<Entry> entries_;
};

}  // namespace tunx

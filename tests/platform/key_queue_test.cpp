#include "platform/console/key_queue.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/console/keyboard.h"

namespace tunx::testing {
namespace {

using namespace std::string_literals;

// One step of the sysop's typing: a key (hotKey 0) or a hot key.
struct Press {
  std::string key;
  unsigned hotKey;
};

// What the door takes from the queue: taking keys until none comes, then the hot keys, in
// turn until the queue is empty.
struct Take {
  std::vector<std::string> keys;
  unsigned hotKeys;
};

struct QueueCase {
  const char* name;
  std::vector<Press> presses;
  std::vector<Take> takes;
};

TEST(KeyQueue, KeysAndHotKeysLeaveInTheOrderTheyWereTyped) {
  const QueueCase cases[] = {
      {"keys alone", {{"A", 0}, {"\r", 0}}, {{{"A", "\r"}, 0}}},
      {"a hot key alone", {{"", kHotKeyF9}}, {{{}, kHotKeyF9}}},
      // The answer typed after F8 is for the F8 dialog, not for the prompt it interrupts.
      {"a key after a hot key waits for it",
       {{"1", 0}, {"", kHotKeyF8}, {"2", 0}},
       {{{"1"}, kHotKeyF8}, {{"2"}, 0}}},
      {"hot keys in a row are one mask, a key again pressed counted once",
       {{"", kHotKeyF8}, {"", kHotKeyF10}, {"", kHotKeyF8}, {"X", 0}},
       {{{}, kHotKeyF8 | kHotKeyF10}, {{"X"}, 0}}},
      {"hot keys apart are taken apart",
       {{"", kHotKeyF9}, {"A", 0}, {"", kHotKeyF9}},
       {{{}, kHotKeyF9}, {{"A"}, kHotKeyF9}}},
      {"an extended key is one key", {{"\0H"s, 0}, {"", kHotKeyF10}}, {{{"\0H"s}, kHotKeyF10}}},
  };
  for (const QueueCase& c : cases) {
    SCOPED_TRACE(c.name);
    KeyQueue queue;
    for (const Press& press : c.presses) {
      if (press.hotKey == 0) {
        queue.PushKey(press.key);
      } else {
        queue.PushHotKey(press.hotKey);
      }
    }
    for (const Take& take : c.takes) {
      std::vector<std::string> keys;
      while (const std::optional<std::string> key = queue.TakeKey()) keys.push_back(*key);
      EXPECT_EQ(keys, take.keys);
      EXPECT_EQ(queue.TakeHotKeys(), take.hotKeys);
    }
    EXPECT_TRUE(queue.Empty());
    EXPECT_EQ(queue.TakeKey(), std::nullopt);
    EXPECT_EQ(queue.TakeHotKeys(), 0u);
  }
}

}  // namespace
}  // namespace tunx::testing

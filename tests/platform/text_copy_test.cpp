#include "platform/text_copy.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace tunx::testing {
namespace {

// Every length the copy treats apart: nothing, one byte, each pair of overlapping moves,
// whole and part blocks, and the library's own routine past them.
std::string Text(std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('!' + i % 90);
  return text;
}

TEST(TextCopy, CopiesEveryLengthExactlyAndTouchesNothingAround) {
  for (std::size_t length = 0; length <= 300; ++length) {
    SCOPED_TRACE(length);
    const std::string from = Text(length);
    std::string to(length + 2, '#');
    CopyBytes(to.data() + 1, from.data(), length);
    EXPECT_EQ(to, "#" + from + "#");
  }
}

// Into a string's room or past it, on top of a longer or shorter text: the result is always
// the text alone, or the old text and the new one after it.
TEST(TextCopy, AssignsAndAppendsWhateverRoomTheStringHas) {
  for (const std::size_t before : {0, 5, 15, 16, 40, 200}) {
    for (std::size_t length = 0; length <= 300; length += 7) {
      SCOPED_TRACE(std::to_string(before) + " then " + std::to_string(length));
      const std::string old(before, '-');
      const std::string text = Text(length);
      std::string assigned = old;
      AssignText(assigned, text);
      EXPECT_EQ(assigned, text);
      std::string appended = old;
      AppendText(appended, text);
      EXPECT_EQ(appended, old + text);
      EXPECT_EQ(appended.c_str()[appended.size()], '\0');
    }
  }
}

}  // namespace
}  // namespace tunx::testing

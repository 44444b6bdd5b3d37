#include "platform/utf8_caller.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"

namespace tunx {
namespace {

std::string Sent(std::string_view bytes) {
  std::string wire;
  Utf8Caller().Send(bytes, wire);
  return wire;
}

TEST(Utf8Caller, TheUpperHalfGoesOutAsTheConsoleDrawsIt) {
  for (int byte = 0x80; byte < 0x100; ++byte) {
    const char glyph = static_cast<char>(byte);
    EXPECT_EQ(Sent(std::string_view(&glyph, 1)), Cp437ToUtf8(std::string_view(&glyph, 1)))
        << "byte " << byte;
  }
}

TEST(Utf8Caller, AsciiControlCodesAndEscapeSequencesGoOutUnchanged) {
  std::string lower;
  for (int byte = 0; byte < 0x80; ++byte) lower += static_cast<char>(byte);
  EXPECT_EQ(Sent(lower), lower);
  EXPECT_EQ(Sent("\x1b[1;33;40m\xC9\xCD\xBB\r\x1b[0m\n\f"),
            "\x1b[1;33;40m\u2554\u2550\u2557\r\x1b[0m\n\f");
}

TEST(Utf8Caller, TypedCharactersComeBackAsCodePage437) {
  const struct {
    const char* name;
    std::vector<std::string> pieces;
    std::string data;
  } cases[] = {
      {"ASCII", {"20\r"}, "20\r"},
      {"a letter of the code page", {"caf\u00E9\r"}, "caf\x82\r"},
      {"a character cut between reads", {"\xE2\x95", "\x94x"}, "\xC9x"},
      {"a character the code page lacks is dropped", {"a\u20ACb"}, "ab"},
      {"a character outside the plane is dropped", {"a\U0001F600b"}, "ab"},
      {"a byte that is not UTF-8 is taken as it is", {"\x82\xFFz"}, "\x82\xFFz"},
      {"a sequence broken off keeps its bytes", {"\xC3q"}, "\xC3q"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Utf8Caller caller;
    std::string data;
    for (const std::string& piece : c.pieces) caller.Receive(piece, data);
    EXPECT_EQ(data, c.data);
  }
}

}  // namespace
}  // namespace tunx

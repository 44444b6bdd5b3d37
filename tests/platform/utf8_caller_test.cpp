/*
 * Checks both directions of Utf8Caller: code page 437 bytes go out as UTF-8, and the UTF-8 a
 * caller types comes back as code page 437. The sending tests go through Sent, which uses a new
 * converter for each call. The receiving cases keep one converter for all their pieces, as a
 * character may be cut between reads.
 */
#include "platform/line/utf8_caller.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console/cp437.h"

namespace tunx {
namespace {

std::string Sent(std::string_view bytes) {
  std::string wire;
  Utf8Caller().Send(bytes, wire);
  return wire;
}

// The console's own table, byte by byte: what the console draws, the caller gets.
TEST(Utf8Caller, EveryGlyphGoesOutAsTheConsoleDrawsIt) {
  // The length is given because the string begins with a NUL, which would otherwise leave it
  // empty.
  const std::string actedOn("\0\a\b\t\n\f\r\x1b", 8);
  for (int byte = 0; byte < 0x100; ++byte) {
    const char c = static_cast<char>(byte);
    if (actedOn.find(c) != std::string::npos) continue;
    EXPECT_EQ(Sent(std::string_view(&c, 1)), Cp437ToUtf8(std::string_view(&c, 1))) << "byte " << byte;
  }
  // The spaces also end each hex escape, which would swallow any hex digit that followed it.
  EXPECT_EQ(Sent("\x10 \x11 \x1e \x1f \x7f \x90 \xff"), "\u25BA \u25C4 \u25B2 \u25BC \u2302 \u00C9 \u00A0");
}

TEST(Utf8Caller, AsciiAndTheControlsATerminalActsOnGoOutUnchanged) {
  std::string ascii;
  // Stops short of 0x7F, which goes out as the glyph U+2302 and not as itself.
  for (int byte = 0x20; byte < 0x7F; ++byte) ascii += static_cast<char>(byte);
  EXPECT_EQ(Sent(ascii), ascii);
  const std::string actedOn("\0\a\b\t\n\f\r\x1b", 8);
  EXPECT_EQ(Sent(actedOn), actedOn);
  EXPECT_EQ(Sent("\x1b[1;33;40m\xC9\xCD\xBB\r\x1b[0m\n\f\b \b"),
            "\x1b[1;33;40m\u2554\u2550\u2557\r\x1b[0m\n\f\b \b");
}

// Two outcomes are kept apart here. A well-formed character that the code page lacks vanishes,
// while bytes that form no character are passed on: E0 A0 80 is U+0800 and is dropped, but E0 9F
// BF is overlong and keeps its three bytes.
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
      // A sequence the standard forbids is broken off at its first byte that cannot
      // follow, as any other broken sequence is: every byte is taken as it is.
      {"an overlong three-byte slash", {"\xE0\x80\xAF/"}, "\xE0\x80\xAF/"},
      {"an overlong four-byte slash", {"\xF0\x80\x80\xAF/"}, "\xF0\x80\x80\xAF/"},
      {"an overlong form cut between reads", {"\xE0", "\x9F\xBF"}, "\xE0\x9F\xBF"},
      {"a surrogate", {"\xED\xA0\x80z"}, "\xED\xA0\x80z"},
      {"past the last code point", {"\xF4\x90\x80\x80z"}, "\xF4\x90\x80\x80z"},
      {"the first three-byte form", {"\xE0\xA0\x80z"}, "z"},
      {"the last before the surrogates", {"\xED\x9F\xBFz"}, "z"},
      {"the first four-byte form", {"\xF0\x90\x80\x80z"}, "z"},
      {"the last code point", {"\xF4\x8F\xBF\xBFz"}, "z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to outlive the pieces: E2 95 waits in it until 94 completes U+2554, which is C9 in the
    // code page.
    Utf8Caller caller;
    std::string data;
    for (const std::string& piece : c.pieces) caller.Receive(piece, data);
    EXPECT_EQ(data, c.data);
  }
}

}  // namespace
}  // namespace tunx

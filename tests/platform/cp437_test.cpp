#include "platform/console/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <set>

namespace tunx {
namespace {

TEST(Cp437, GlyphsAtTheEdgesOfEachRange) {
  const struct {
    std::uint8_t glyph;
    char32_t unicode;
  } cases[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x02, U'\u263B'}, {0x10, U'\u25BA'},
      {0x11, U'\u25C4'}, {0x1E, U'\u25B2'}, {0x1F, U'\u25BC'}, {0x20, U' '},
      {0x41, U'A'},      {0x7E, U'~'},
      {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x82, U'\u00E9'}, {0xAF, U'\u00BB'},
      {0xB0, U'\u2591'}, {0xB3, U'\u2502'}, {0xC4, U'\u2500'}, {0xC9, U'\u2554'},
      {0xDB, U'\u2588'}, {0xDE, U'\u2590'}, {0xDF, U'\u2580'}, {0xE0, U'\u03B1'},
      {0xE1, U'\u00DF'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(c.glyph), c.unicode) << "byte " << int{c.glyph};
  }
}

TEST(Cp437, EveryGlyphButTheBlankZeroComesBackFromItsCharacter) {
  std::set<char32_t> seen;
  for (int byte = 1; byte < 256; ++byte) {
    const char32_t unicode = Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    EXPECT_TRUE(seen.insert(unicode).second) << "byte " << byte << " shares its character";
    EXPECT_EQ(Cp437FromUnicode(unicode), std::optional<std::uint8_t>(byte)) << "byte " << byte;
  }
  // Byte 0 draws as a blank, and a typed blank is byte 32.
  EXPECT_EQ(Cp437FromUnicode(Cp437ToUnicode(0)), std::optional<std::uint8_t>(0x20));
}

// The C library's own code page 437, one byte at a time as UTF-32; nothing when it has no
// conversion for it.
std::optional<char32_t> LibraryCp437(std::uint8_t byte) {
  const iconv_t convert = iconv_open("UTF-32LE", "CP437");
  if (convert == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  char in = static_cast<char>(byte);
  unsigned char out[4] = {};
  char* inAt = &in;
  char* outAt = reinterpret_cast<char*>(out);
  std::size_t inLeft = 1;
  std::size_t outLeft = sizeof out;
  const std::size_t done = iconv(convert, &inAt, &inLeft, &outAt, &outLeft);
  iconv_close(convert);
  if (done == static_cast<std::size_t>(-1) || outLeft != 0) return std::nullopt;
  return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

// Outside the control codes, which the library keeps as controls and the console draws as
// pictures, every byte is the character the C library converts it to.
TEST(Cp437, AgreesWithTheCLibrarysConverterOutsideTheControlCodes) {
  for (int byte = 0x20; byte < 256; ++byte) {
    if (byte == 0x7F) continue;
    const auto glyph = static_cast<std::uint8_t>(byte);
    EXPECT_EQ(std::optional<char32_t>(Cp437ToUnicode(glyph)), LibraryCp437(glyph))
        << "byte " << byte;
  }
}

TEST(Cp437, TypedCharactersMapBackToBytes) {
  const struct {
    char32_t typed;
    std::optional<std::uint8_t> glyph;
  } cases[] = {
      {U'\x01', 0x01},   // control codes stay themselves
      {U'\x1B', 0x1B},   {U'\x7F', 0x7F},   {U'\u00E9', 0x82},
      {U'\u03B2', 0xE1},  // beta for the sharp s
      {U'\u25B6', 0x10},  // the other right pointer
      {U'\u25C0', 0x11},  // the other left pointer
      {U'\u20AC', std::nullopt},  // the euro sign has no glyph
      {U'\u4E2D', std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp437FromUnicode(c.typed), c.glyph) << "U+" << std::hex << unsigned(c.typed);
  }
}

TEST(Cp437, TextBecomesUtf8) {
  EXPECT_EQ(Cp437ToUtf8("A\xB0\x82\x01\x7F\x9E"), "A\u2591\u00E9\u263A\u2302\u20A7");
  EXPECT_EQ(Cp437ToUtf8(""), "");
}

}  // namespace
}  // namespace tunx

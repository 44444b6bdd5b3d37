#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Code page 437, the PC's character set, as the Linux console draws it: the control
// codes 1 to 31 and 127 are the PC's pictures (faces, card suits, arrows, the house),
// 0 is a blank and 255 a no-break space.
namespace tunx {

char32_t Cp437ToUnicode(std::uint8_t glyph);

// The byte a character typed on a Unicode terminal stands for; ASCII, control codes
// included, maps to itself. Several characters share a byte where a glyph has well-known
// look-alikes (beta for the sharp s, micro for mu, ...). Nothing for a character the PC
// cannot show.
std::optional<std::uint8_t> Cp437FromUnicode(char32_t ch);

// The glyph bytes as UTF-8 text.
std::string Cp437ToUtf8(std::string_view glyphs);

}  // namespace tunx

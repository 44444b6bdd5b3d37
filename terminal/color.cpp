#include "terminal/color.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "startup/door.h"

namespace tunx {
namespace {

// Colour numbers outside 0 to 7 are never passed; clamping keeps the table index and
// the one digit sent inside their ranges all the same.
int ColorNumber(float value) { return std::clamp(static_cast<int>(value), 0, 7); }

// The caller's sequence for a colour, built only when it differs from the one before.
std::string_view ColorSequence(int foreground, int background, bool blinking, bool brightened) {
  ReadyColor& ready = Door().readyColor;
  const int color = foreground | background << 3 | (blinking ? 1 << 6 : 0) | (brightened ? 1 << 7 : 0);
  if (color != ready.color) {
    char sequence[] = "\x1b[3f;4b;5;1m";
    sequence[3] = static_cast<char>('0' + foreground);
    sequence[6] = static_cast<char>('0' + background);
    std::size_t length = 7;
    if (blinking) {
      sequence[length++] = ';';
      sequence[length++] = '5';
    }
    if (brightened) {
      sequence[length++] = ';';
      sequence[length++] = '1';
    }
    sequence[length++] = 'm';
    std::copy_n(sequence, length, ready.bytes.begin());
    ready.length = static_cast<std::uint8_t>(length);
    ready.color = color;
  }
  return {ready.bytes.data(), ready.length};
}

}  // namespace

void SetColor(float& fg, float& bg, float& blink, float& bright, bool& localOnly) {
  // Text never comes out invisible: a colour on itself becomes that colour on black, and
  // black on black white on black.
  if (bg == fg) {
    bg = 0;
    if (fg == 0) fg = 7;
  }
  const int foreground = ColorNumber(fg);
  const int background = ColorNumber(bg);
  const bool blinking = blink == kFlagOn;
  const bool brightened = bright == kFlagOn;
  const int localIndex = foreground + (brightened ? 8 : 0) + (blinking ? 16 : 0);
  const auto& map = Door().ColorMap;
  Host().screen.SetColor(map[localIndex], map[background]);
  // A local call keeps the bright request as a call on a line does, so that the sysop at
  // the keyboard sees the colours a caller gets.
  blink = kFlagOff;
  bright = kFlagOn;
  if (localOnly) return;
  Host().line.Write(ColorSequence(foreground, background, blinking, brightened));
}

}  // namespace tunx

#define NCURSES_NOMACROS
#include "platform/console/console_render.h"

#include <curses.h>

#include <algorithm>

#include "platform/console/cp437.h"

namespace tunx::console {
namespace {

constexpr int kBright = 8;
constexpr int kBlink = 16;

// The PC puts blue in bit 0 and red in bit 2, curses the other way round.
short CursesColor(int pc) {
  return static_cast<short>((pc & kBright) | ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2));
}

}  // namespace

void Painter::Begin() {
  colors_ = has_colors();
  sixteenColors_ = colors_ && COLORS >= 16;
}

short Painter::PairFor(int fg, int bg) {
  if (!sixteenColors_) fg &= 7;
  short& pair = pairs_[static_cast<std::size_t>(fg * 8 + bg)];
  if (pair == 0 && nextPair_ < COLOR_PAIRS &&
      init_pair(nextPair_, CursesColor(fg), CursesColor(bg)) == OK) {
    pair = nextPair_++;
  }
  return pair;
}

unsigned Painter::AttributesFor(const Cell& cell) const {
  attr_t attributes = (cell.fg & kBlink) ? A_BLINK : A_NORMAL;
  if ((cell.fg & kBright) && !sixteenColors_) attributes |= A_BOLD;
  // Without colours a coloured background shows as reverse video, as on a mono screen.
  if (!colors_ && cell.bg != 0) attributes |= A_REVERSE;
  return attributes;
}

void Painter::Paint(const LocalScreen& screen) {
  const int rows = std::min(LINES, kScreenRows);
  const int cols = std::min(COLS, kScreenColumns);
  for (int row = 1; row <= rows; ++row) {
    for (int col = 1; col <= cols; ++col) {
      const Cell& cell = screen.At(row, col);
      Cell& shown = shown_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)];
      if (painted_ && shown == cell) continue;
      shown = cell;
      const wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.glyph)), L'\0'};
      const short pair = colors_ ? PairFor(cell.fg & 15, cell.bg) : 0;
      cchar_t drawn;
      setcchar(&drawn, text, AttributesFor(cell), pair, nullptr);
      // The terminal's bottom-right cell reports an error yet is drawn.
      mvadd_wch(row - 1, col - 1, &drawn);
    }
  }
  painted_ = true;
  const bool cursorShown = !screen.CursorHidden() && screen.CursorRow() <= rows &&
                           screen.CursorCol() <= cols;
  curs_set(cursorShown ? 1 : 0);
  if (cursorShown) move(screen.CursorRow() - 1, screen.CursorCol() - 1);
}

}  // namespace tunx::console

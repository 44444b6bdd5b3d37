/*
 * Turns a stream of bytes into a grid of coloured cells and a cursor. Write hands each byte to
 * Put, which runs a cursor action or stores a glyph through PutGlyph. A glyph in column 80 sets
 * wrapPending_ instead of moving on, and the cursor steps test or clear that flag. Public changes
 * raise version_.
 */
#include "platform/local_screen.h"

#include <algorithm>

namespace tunx {
namespace {

constexpr int kLastScrollRow = kStatusRow - 1;
constexpr int kTabWidth = 8;

}  // namespace

LocalScreen::LocalScreen() = default;

void LocalScreen::Write(std::string_view text, bool lineEnd) {
  for (char c : text) Put(static_cast<std::uint8_t>(c));
  if (lineEnd) NewLine();
  ++version_;
}

void LocalScreen::Put(std::uint8_t byte) {
  switch (byte) {
    case 7:
      ++bells_;
      break;
    case 8:
    case 29:
      MoveLeft();
      break;
    case 9:
      Tab();
      break;
    case 10:
    case 13:
      NewLine();
      break;
    case 11:
      MoveCursor(1, 1);
      break;
    case 12:
      Clear();
      break;
    case 28:
      // With a wrap pending, MoveCursor would cancel it and the next glyph would overwrite column
      // 80 instead of starting a new row.
      if (!wrapPending_) MoveCursor(row_, col_ + 1);
      break;
    case 30:
      MoveCursor(row_ - 1, col_);
      break;
    case 31:
      // Down stays in the scrolling rows; the status row is reached only by position.
      if (row_ < kLastScrollRow) MoveCursor(row_ + 1, col_);
      break;
    default:
      PutGlyph(byte);
  }
}

void LocalScreen::PutGlyph(std::uint8_t glyph) {
  if (wrapPending_) {
    if (row_ == kStatusRow) return;
    NewLine();
  }
  cells_[row_ - 1][col_ - 1] = InColor(glyph);
  if (col_ < kScreenColumns) {
    ++col_;
  } else {
    wrapPending_ = true;
  }
}

void LocalScreen::MoveLeft() {
  // With a wrap pending the cursor stands just past column 80, so one step left is
  // column 80 itself: the line editor's left-blank-left then rubs out that last glyph.
  if (wrapPending_) {
    wrapPending_ = false;
    return;
  }
  if (col_ > 1) --col_;
}

void LocalScreen::Tab() {
  if (wrapPending_) return;
  // Stops are columns 1, 9, 17 and so on: column 8 gives (7 / 8 + 1) * 8 + 1 = 9, and column 73
  // gives 81, cut to 80.
  col_ = std::min(((col_ - 1) / kTabWidth + 1) * kTabWidth + 1, kScreenColumns);
}

void LocalScreen::NewLine() {
  wrapPending_ = false;
  col_ = 1;
  if (row_ == kStatusRow) return;
  if (row_ == kLastScrollRow) {
    ScrollUp();
  } else {
    ++row_;
  }
}

void LocalScreen::ScrollUp() {
  // Rows 2 to 24 move up by one; the range ends before row 25, so the status line stays put.
  std::copy(cells_.begin() + 1, cells_.begin() + kLastScrollRow, cells_.begin());
  cells_[kLastScrollRow - 1].fill(InColor(' '));
}

void LocalScreen::MoveCursor(int row, int col) {
  row_ = std::clamp(row, 1, kScreenRows);
  col_ = std::clamp(col, 1, kScreenColumns);
  wrapPending_ = false;
  ++version_;
}

void LocalScreen::HideCursor() {
  cursorHidden_ = true;
  ++version_;
}

void LocalScreen::ShowCursor() {
  cursorHidden_ = false;
  ++version_;
}

void LocalScreen::SetColor(int fg, int bg) {
  fg_ = fg & 31;
  bg_ = bg & 7;
  ++version_;
}

void LocalScreen::Clear() {
  for (auto& row : cells_) row.fill(InColor(' '));
  // Also drops a pending wrap and raises version_, which the fill alone does not.
  MoveCursor(1, 1);
}

Cell LocalScreen::InColor(std::uint8_t glyph) const {
  return Cell{glyph, static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)};
}

const Cell& LocalScreen::At(int row, int col) const {
  return cells_[std::clamp(row, 1, kScreenRows) - 1][std::clamp(col, 1, kScreenColumns) - 1];
}

std::string LocalScreen::RowText(int row) const {
  std::string text;
  for (const Cell& cell : cells_[std::clamp(row, 1, kScreenRows) - 1]) text += cell.glyph;
  // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace tunx

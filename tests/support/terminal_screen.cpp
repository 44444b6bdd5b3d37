/*
 * Runs a libvterm terminal in memory: Feed passes it bytes, and the other methods read the
 * resulting cells back as text, colour and boldness. Text does the reading for Row and Shows, and
 * Dump builds on Row. Positions count from 1 here and from 0 in the library, so they are shifted
 * just before each library call.
 */
#include "support/terminal_screen.h"

#include <vterm.h>

#include <algorithm>
#include <vector>

namespace tunx::e2e {

TerminalScreen::TerminalScreen(int rows, int cols, std::function<void(std::string_view)> answer)
    : rows_(rows), cols_(cols), vt_(vterm_new(rows, cols)), answer_(std::move(answer)) {
  vterm_set_utf8(vt_, 1);
  // The library keeps this pointer for its replies, so the object must stay at its address;
  // copying is deleted.
  vterm_output_set_callback(vt_, &TerminalScreen::Answer, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

TerminalScreen::~TerminalScreen() { vterm_free(vt_); }

void TerminalScreen::Answer(const char* bytes, std::size_t length, void* self) {
  auto* screen = static_cast<TerminalScreen*>(self);
  // Calling an empty std::function would throw, so a screen made without an answer drops the
  // replies.
  if (screen->answer_) screen->answer_(std::string_view(bytes, length));
}

void TerminalScreen::Feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
}

std::string TerminalScreen::Text(int row, int col, int length) const {
  VTermRect rect{};
  // The end row and column are exclusive: row 3, column 5, length 10 becomes rows 2 to 3 and
  // columns 4 to 14.
  rect.start_row = row - 1;
  rect.end_row = row;
  rect.start_col = col - 1;
  rect.end_col = col - 1 + length;
  std::vector<char> text(static_cast<std::size_t>(length) * 4 + 1);
  const std::size_t size = vterm_screen_get_text(screen_, text.data(), text.size(), rect);
  std::string result(text.data(), size);
  // Cells left blank come back as nothing; pad them so that positions stay meaningful.
  int cells = 0;
  // Counts characters by skipping UTF-8 continuation bytes. For length 5, "é!" is three bytes but
  // two characters, so three blanks are added.
  for (unsigned char c : result) cells += (c & 0xC0) != 0x80;
  result.append(static_cast<std::size_t>(std::max(0, length - cells)), ' ');
  return result;
}

std::string TerminalScreen::Row(int row) const {
  std::string text = Text(row, 1, cols_);
  // On a blank row nothing is found, and npos + 1 wraps to 0, which erases the whole text.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

namespace {

VTermScreenCell CellAt(VTermScreen* screen, int row, int col) {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen, VTermPos{row - 1, col - 1}, &cell);
  return cell;
}

}  // namespace

int TerminalScreen::Foreground(int row, int col) const {
  const VTermScreenCell cell = CellAt(screen_, row, col);
  // A colour given as RGB has no palette index and also gives -1.
  if (VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) || !VTERM_COLOR_IS_INDEXED(&cell.fg)) return -1;
  return cell.fg.indexed.idx;
}

bool TerminalScreen::Bold(int row, int col) const {
  return CellAt(screen_, row, col).attrs.bold != 0;
}

bool TerminalScreen::Shows(std::string_view text) const {
  // Full rows joined, so that a text the terminal wrapped onto the next row is found too.
  std::string screen;
  for (int row = 1; row <= rows_; ++row) screen += Text(row, 1, cols_);
  return screen.find(text) != std::string::npos;
}

std::string TerminalScreen::Dump() const {
  std::string dump;
  for (int row = 1; row <= rows_; ++row) {
    dump += (row < 10 ? " " : "") + std::to_string(row) + "|" + Row(row) + "\n";
  }
  return dump;
}

}  // namespace tunx::e2e

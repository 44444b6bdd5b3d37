#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// A model of the PC's local text screen: 80 by 25 cells of code page 437 glyphs with
// colours, a cursor, rows 1 to 24 scrolling and row 25 held apart for the status line.
// It draws nothing itself; the console renders it onto the sysop's terminal.
namespace tunx {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
constexpr int kStatusRow = 25;

// Foreground 0 to 15 in the PC's own colour order (1 blue, 4 red), plus 16 for blinking;
// background 0 to 7.
struct Cell {
  std::uint8_t glyph = ' ';
  std::uint8_t fg = 7;
  std::uint8_t bg = 0;
  bool operator==(const Cell&) const = default;
};

class LocalScreen {
 public:
  LocalScreen();

  // Writes text at the cursor in the current colour, then a new line when asked. Byte 12
  // clears the screen and homes the cursor, 29 moves one column left, 13 starts a new line,
  // 7 sounds the bell; the other control bytes act as on a PC screen (8 left, 28 right,
  // 30 up, 31 down, 11 home, 10 new line, 9 to the next tab stop); every other byte is a
  // glyph. A glyph in column 80 leaves the cursor there with the wrap to the next row
  // pending until the next glyph; on row 25 text past column 80 is cut and nothing
  // scrolls.
  void Write(std::string_view text, bool lineEnd);
  void WriteLine(std::string_view text) { Write(text, true); }

  // Rows and columns count from 1; values outside the screen are clamped onto it.
  void MoveCursor(int row, int col);
  void HideCursor();
  void ShowCursor();
  // Foreground 0 to 31 and background 0 to 7; other values keep only those bits.
  void SetColor(int fg, int bg);
  // Blanks every cell, row 25 included, in the current colour and homes the cursor.
  void Clear();

  int CursorRow() const { return row_; }
  int CursorCol() const { return col_; }
  bool CursorHidden() const { return cursorHidden_; }
  int Fg() const { return fg_; }
  int Bg() const { return bg_; }
  const Cell& At(int row, int col) const;
  // The glyph bytes of one row, trailing blanks removed.
  std::string RowText(int row) const;
  int Bells() const { return bells_; }
  // Changes with every modification, so that a renderer draws only when needed.
  std::uint64_t Version() const { return version_; }

 private:
  void Put(std::uint8_t byte);
  void PutGlyph(std::uint8_t glyph);
  void MoveLeft();
  void Tab();
  void NewLine();
  void ScrollUp();
  // A cell holding the glyph in the current colour.
  Cell InColor(std::uint8_t glyph) const;

  std::array<std::array<Cell, kScreenColumns>, kScreenRows> cells_{};
  int row_ = 1;
  int col_ = 1;
  bool wrapPending_ = false;
  bool cursorHidden_ = false;
  int fg_ = 7;
  int bg_ = 0;
  int bells_ = 0;
  std::uint64_t version_ = 0;
};

}  // namespace tunx

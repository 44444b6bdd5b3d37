#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A model of the PC's local text screen: 80 by 25 cells of code page 437 glyphs with
// colours, a cursor, rows 1 to 24 scrolling and row 25 held apart for the status line.
// Text written to it is taken as a caller's ANSI terminal takes it, so that the sysop sees
// what the caller sees. It draws nothing itself; the console renders it onto the sysop's
// terminal.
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

using ScreenCells = std::array<std::array<Cell, kScreenColumns>, kScreenRows>;

class LocalScreen {
 public:
  LocalScreen();

  // Writes text at the cursor in the current colour, then a new line when asked. Byte 12
  // clears the screen and homes the cursor, 13 and 10 start a new line, 8 and 29 move one
  // column left, 9 moves to the next tab stop, 7 sounds the bell, and 27 starts an ANSI
  // escape sequence (see below); every other byte is a glyph, the other control bytes
  // included. A glyph in column 80 leaves the cursor there with the wrap to the next row
  // pending until the next glyph; on row 25 text past column 80 is cut and nothing
  // scrolls.
  //
  // The escape sequences of the ANSI terminals BBS callers use: ESC [ row ; col H (or f),
  // the cursor moves A, B, C and D, save (s) and restore (u), erase in display (J: 2
  // clears and homes) and in line (K), and colours and attributes (m: 0 reset, 1 bright,
  // 22 normal, 5 blink, 25 steady, 7 reverse, 27 not reversed, 30-37 and 39 foreground,
  // 40-47 and 49 background). Their moves and clears keep to rows 1 to 24: row 25 stays
  // the sysop's.
  // Other sequences are read whole and ignored; a control byte inside one ends it and
  // acts, and so does the line end. A sequence may be split across writes.
  void Write(std::string_view text, bool lineEnd);
  void WriteLine(std::string_view text) { Write(text, true); }
  // Writes a note for the sysop (a start-up report) as a line, keeps it for the call log,
  // and hands it to the note copier when one is set: where nobody will see the screen,
  // notes are kept elsewhere.
  void Note(std::string_view text);
  // Every note so far, in order.
  const std::vector<std::string>& Notes() const { return notes_; }
  void CopyNotesTo(std::function<void(std::string_view)> copier) {
    noteCopier_ = std::move(copier);
  }
  // For a run where nothing will ever show the screen: from now on text leaves it as it
  // is, which spares feeding every byte sent to the caller through the model. Notes still
  // reach the note copier.
  void StopKeeping() { kept_ = false; }
  // Whether text written still reaches the model.
  bool Kept() const { return kept_; }

  // Rows and columns count from 1; values outside the screen are clamped onto it.
  void MoveCursor(int row, int col);
  void HideCursor();
  void ShowCursor();
  // Foreground 0 to 31 and background 0 to 7; other values keep only those bits. Ends a
  // reverse video set by the text.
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
  const ScreenCells& Cells() const { return cells_; }
  // Shows what another door's screen holds (a remote console's copy): its cells, cursor
  // and count of bells.
  void Restore(const ScreenCells& cells, int row, int col, bool cursorHidden, int bells);

 private:
  enum class Escape { kNone, kStarted, kControlSequence };

  void Put(std::uint8_t byte);
  // Takes a byte of an escape sequence; false when the byte ends the sequence without
  // belonging to it and must act on its own.
  bool TakeEscapeByte(std::uint8_t byte);
  void RunControlSequence(char final);
  void SelectGraphicRendition(int code);
  void EraseInDisplay(int mode);
  void EraseInLine(int mode);
  // Blanks the cells from one column through another of one row.
  void EraseCells(int row, int fromCol, int toCol);
  void PutGlyph(std::uint8_t glyph);
  // PutGlyph for each of the glyphs that `glyphs` starts with, up to `count` of them or the
  // first control byte; returns how many it took.
  std::size_t PutGlyphs(const std::uint8_t* glyphs, std::size_t count);
  void MoveLeft();
  void Tab();
  void NewLine();
  void ScrollUp();
  // A cell holding the glyph in the current colour.
  Cell InColor(std::uint8_t glyph) const;

  ScreenCells cells_{};
  int row_ = 1;
  int col_ = 1;
  bool wrapPending_ = false;
  bool cursorHidden_ = false;
  int fg_ = 7;
  int bg_ = 0;
  bool reverse_ = false;
  Escape escape_ = Escape::kNone;
  // The parameter and intermediate bytes of the control sequence being read.
  std::string sequence_;
  int savedRow_ = 1;
  int savedCol_ = 1;
  std::vector<std::string> notes_;
  std::function<void(std::string_view)> noteCopier_;
  bool kept_ = true;
  int bells_ = 0;
  std::uint64_t version_ = 0;
};

}  // namespace tunx

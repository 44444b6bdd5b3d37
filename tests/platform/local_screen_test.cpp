/*
 * Drives a LocalScreen in memory and reads back its cells, row texts and cursor. Rows 1 to 24
 * scroll, while row 25 holds a status line that cursor sequences in the text cannot reach. Three
 * things carry over from one write to the next: the colour in force, an escape sequence not yet
 * complete and a wrap pending at column 80. Split writes are therefore checked as well as whole
 * ones, and the last test compares the two directly.
 */
#include "platform/console/local_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace tunx {
namespace {

using namespace std::string_literals;

// Gives each test a new screen: blank cells in colour 7 on 0 and the cursor at row 1, column 1,
// which several tests rely on without setting it.
class LocalScreenTest : public ::testing::Test {
 protected:
  void ExpectCursor(int row, int col) {
    EXPECT_EQ(screen.CursorRow(), row);
    EXPECT_EQ(screen.CursorCol(), col);
  }

  LocalScreen screen;
};

// With L1 on row 1, the line end of L24 is the first to scroll. Thirty lines scroll seven times,
// so row 1 ends with L8 and row 23 with L30.
TEST_F(LocalScreenTest, LinesScrollRowsOneToTwentyFourAndHoldTheStatusRow) {
  screen.MoveCursor(kStatusRow, 1);
  screen.Write("STATUS", false);
  screen.MoveCursor(1, 1);
  for (int n = 1; n <= 29; ++n) screen.WriteLine("L" + std::to_string(n));
  // Only L30 and the blank row scrolled in after it take this colour; rows already written keep
  // theirs.
  screen.SetColor(2, 1);
  screen.WriteLine("L30");

  for (int row = 1; row <= 23; ++row) EXPECT_EQ(screen.RowText(row), "L" + std::to_string(row + 7));
  EXPECT_EQ(screen.RowText(24), "");
  EXPECT_EQ(screen.At(24, 1), (Cell{' ', 2, 1})) << "the new row is blank in the current colour";
  EXPECT_EQ(screen.At(23, 1), (Cell{'L', 2, 1}));
  EXPECT_EQ(screen.At(22, 1), (Cell{'L', 7, 0}));
  EXPECT_EQ(screen.RowText(kStatusRow), "STATUS");
  ExpectCursor(24, 1);
}

// Column 80 takes the E, and N and D are dropped instead of wrapping. A line end on this row only
// returns to column 1.
TEST_F(LocalScreenTest, StatusRowCutsLongTextAndNeverScrolls) {
  screen.WriteLine("TOP");
  screen.MoveCursor(kStatusRow, 1);
  screen.Write(std::string(79, 'S') + "END", false);
  EXPECT_EQ(screen.RowText(kStatusRow), std::string(79, 'S') + "E");
  ExpectCursor(kStatusRow, 80);
  screen.Write("", true);
  ExpectCursor(kStatusRow, 1);
  screen.Write("\r\n", false);
  ExpectCursor(kStatusRow, 1);
  EXPECT_EQ(screen.RowText(1), "TOP");
  EXPECT_EQ(screen.RowText(kStatusRow), std::string(79, 'S') + "E");
}

TEST_F(LocalScreenTest, ClearFillsEveryRowInTheCurrentColourAndHomes) {
  // Both ways must blank row 25 too, unlike the clear sequence ESC [2J, which spares it.
  const std::function<void()> clears[] = {
      [&] { screen.Clear(); },
      [&] { screen.Write("\x0c", false); },
  };
  for (const auto& clear : clears) {
    screen.MoveCursor(kStatusRow, 1);
    screen.Write("STATUS", false);
    screen.MoveCursor(12, 40);
    screen.Write("TEXT", false);
    screen.SetColor(14, 1);
    clear();
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int col = 1; col <= kScreenColumns; ++col) {
        ASSERT_EQ(screen.At(row, col), (Cell{' ', 14, 1})) << row << "," << col;
      }
    }
    ExpectCursor(1, 1);
    // Without this the second way of clearing would start on cells already 14 on 1 and could pass
    // without recolouring them.
    screen.SetColor(7, 0);
  }
}

TEST_F(LocalScreenTest, FormFeedInsideTextClearsBeforeTheRest) {
  // The literal is split because C and D are hex digits and would otherwise be read as part of the
  // \x escape.
  screen.Write("AB\x0c" "CD", true);
  EXPECT_EQ(screen.RowText(1), "CD");
  ExpectCursor(2, 1);
}

// A carriage return by itself already goes down a row, as a line feed does. Tab stops lie eight
// columns apart, at 9, 17 and so on; from 75 the next would be 81, past the edge, so the cursor
// stops at 80.
TEST_F(LocalScreenTest, CursorMovesByControlBytes) {
  const struct {
    const char* name;
    int row, col;
    std::string bytes;
    int wantRow, wantCol;
  } cases[] = {
      {"left (29)", 3, 10, "\x1d", 3, 9},
      {"left (29) at column 1", 3, 1, "\x1d", 3, 1},
      {"backspace (8)", 3, 10, "\b", 3, 9},
      {"backspace (8) at column 1", 3, 1, "\b", 3, 1},
      {"carriage return (13)", 3, 10, "\r", 4, 1},
      {"line feed (10)", 3, 10, "\n", 4, 1},
      {"tab (9) from column 1", 3, 1, "\t", 3, 9},
      {"tab (9) from a stop", 3, 9, "\t", 3, 17},
      {"tab (9) near the end", 3, 75, "\t", 3, 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    screen.MoveCursor(c.row, c.col);
    screen.Write(c.bytes, false);
    ExpectCursor(c.wantRow, c.wantCol);
    EXPECT_EQ(screen.RowText(c.row), "") << "a move draws nothing";
  }
}

TEST_F(LocalScreenTest, OtherBytesAreGlyphs) {
  // As on the caller's terminal, the PC screen's own moves (11, 28, 30, 31) are pictures.
  const std::string glyphs = "\x00\x01\x06\x0b\x0e\x10\x11\x1c\x1e\x1f\x7f\xb0\xff"s;
  // The s suffix on the literal keeps the zero byte at its start; read as a plain C string, the
  // text would be empty.
  screen.Write(glyphs, false);
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    EXPECT_EQ(screen.At(1, static_cast<int>(i) + 1).glyph, static_cast<std::uint8_t>(glyphs[i]));
  }
  ExpectCursor(1, static_cast<int>(glyphs.size()) + 1);
}

// B fills column 80 and leaves the cursor there with the wrap pending. Only C carries the wrap
// out, landing at row 6, column 1, so filling the last cell of a row moves nothing by itself.
TEST_F(LocalScreenTest, GlyphInColumnEightyWrapsOnlyWhenTheNextGlyphComes) {
  screen.MoveCursor(5, 79);
  screen.Write("AB", false);
  ExpectCursor(5, 80);
  EXPECT_EQ(screen.RowText(5).substr(78), "AB");
  screen.Write("C", false);
  EXPECT_EQ(screen.RowText(6), "C");
  ExpectCursor(6, 2);
}

// The line end uses up the pending wrap: after 80 glyphs it leads to row 2, not row 3, so no blank
// row comes between the lines.
TEST_F(LocalScreenTest, LineEndAfterAFullRowGoesDownOnce) {
  screen.WriteLine(std::string(80, 'X'));
  screen.WriteLine("NEXT");
  EXPECT_EQ(screen.RowText(1), std::string(80, 'X'));
  EXPECT_EQ(screen.RowText(2), "NEXT");
  ExpectCursor(3, 1);
}

// Y fills row 24, column 80, and Z has no scrolling row below to wrap to. The scroll takes Y up to
// row 23, drops GONE off the top and gives Z the first column of the new row.
TEST_F(LocalScreenTest, WrapFromTheLastScrollingRowScrolls) {
  screen.MoveCursor(1, 1);
  screen.Write("GONE", false);
  screen.MoveCursor(24, 80);
  screen.Write("YZ", false);
  EXPECT_EQ(screen.RowText(23), std::string(79, ' ') + "Y");
  EXPECT_EQ(screen.RowText(24), "Z");
  EXPECT_EQ(screen.RowText(1), "");
  ExpectCursor(24, 2);
}

TEST_F(LocalScreenTest, RubOutAtColumnEightyErasesTheLastGlyph) {
  // The line editor rubs out with left, blank, left.
  screen.MoveCursor(7, 78);
  screen.Write("ABC", false);
  // With the wrap pending, the first left only cancels it and stays at column 80. The blank then
  // replaces C and sets the wrap again, and the last left cancels that.
  screen.Write("\x1d \x1d", false);
  EXPECT_EQ(screen.RowText(7), std::string(77, ' ') + "AB");
  ExpectCursor(7, 80);
  // No wrap is pending now, so left goes to 79, the blank replaces B and moves on to 80, and left
  // comes back to 79.
  screen.Write("\x1d \x1d", false);
  EXPECT_EQ(screen.RowText(7), std::string(77, ' ') + "A");
  ExpectCursor(7, 79);
  screen.Write("Q", false);
  EXPECT_EQ(screen.RowText(7), std::string(77, ' ') + "AQ");
  EXPECT_EQ(screen.RowText(8), "");
}

// The foreground keeps five bits and the background three: 25 stays whole, while 40 becomes 8 and
// 9 becomes 1.
TEST_F(LocalScreenTest, CellsTakeTheColourInForceWhenWritten) {
  screen.SetColor(9 + 16, 3);
  screen.Write("A", false);
  screen.SetColor(4, 0);
  screen.Write("B", false);
  screen.SetColor(40, 9);  // only the attribute bits are kept
  screen.Write("C", false);
  EXPECT_EQ(screen.At(1, 1), (Cell{'A', 25, 3}));
  EXPECT_EQ(screen.At(1, 2), (Cell{'B', 4, 0}));
  EXPECT_EQ(screen.At(1, 3), (Cell{'C', 8, 1}));
  EXPECT_EQ(screen.At(1, 4), (Cell{' ', 7, 0}));
  EXPECT_EQ(screen.Fg(), 8);
  EXPECT_EQ(screen.Bg(), 1);
}

// One sequence to run on the prepared screen. An empty list of rows leaves only the cursor and the
// status row to check.
struct AnsiCase {
  const char* name;
  std::string bytes;
  // Rows of text to see, from row 1 on, and where the cursor ends.
  std::vector<std::string> rows;
  int row, col;
};

// Each case starts on a screen of "abcdefgh" rows 1 to 24, "STATUS" on row 25, cursor at
// row 3, column 4.
const AnsiCase kAnsiCases[] = {
    {"position", "\x1b[5;10HX", {"abcdefgh", "abcdefgh", "abcdefgh", "abcdefgh",
                                  "abcdefgh X"}, 5, 11},
    {"position with f", "\x1b[2;2fX", {"abcdefgh", "aXcdefgh"}, 2, 3},
    {"position defaults to home", "\x1b[HX", {"Xbcdefgh"}, 1, 2},
    {"position of 0 is 1", "\x1b[0;0HX", {"Xbcdefgh"}, 1, 2},
    {"position keeps off the status row", "\x1b[25;1HX", {}, 24, 2},
    {"position past the right edge", "\x1b[1;200H", {}, 1, 80},
    {"up", "\x1b[2AX", {"abcXefgh"}, 1, 5},
    {"up stops at row 1", "\x1b[9AX", {"abcXefgh"}, 1, 5},
    {"down", "\x1b[BX", {"abcdefgh", "abcdefgh", "abcdefgh", "abcXefgh"}, 4, 5},
    {"down stops at row 24", "\x1b[99B", {}, 24, 4},
    {"right", "\x1b[3CX", {"abcdefgh", "abcdefgh", "abcdefXh"}, 3, 8},
    {"left", "\x1b[2DX", {"abcdefgh", "abcdefgh", "aXcdefgh"}, 3, 3},
    {"left stops at column 1", "\x1b[40D", {}, 3, 1},
    {"save and restore", "\x1b[s\x1b[10;10H\x1b[uX", {"abcdefgh", "abcdefgh", "abcXefgh"}, 3, 5},
    {"erase to the end of the line", "\x1b[K", {"abcdefgh", "abcdefgh", "abc"}, 3, 4},
    {"erase to the start of the line", "\x1b[1K", {"abcdefgh", "abcdefgh", "    efgh"}, 3, 4},
    {"erase the line", "\x1b[2K", {"abcdefgh", "abcdefgh", ""}, 3, 4},
    {"erase to the end of the screen", "\x1b[J", {"abcdefgh", "abcdefgh", "abc", ""}, 3, 4},
    {"erase to the start of the screen", "\x1b[1J", {"", "", "    efgh", "abcdefgh"}, 3, 4},
    {"clear the screen, which homes", "\x1b[2JX", {"X", ""}, 1, 2},
    {"unknown sequences are read whole", "\x1b[?25l\x1b[=7h\x1b[1 qX\x1b(BY",
     {"abcdefgh", "abcdefgh", "abcXYfgh"}, 3, 6},
    {"a control byte ends a sequence and acts", "\x1b[1\rX",
     {"abcdefgh", "abcdefgh", "abcdefgh", "Xbcdefgh"}, 4, 2},
    {"endless parameters are cut", "\x1b[" + std::string(5000, '1') + "AX", {"abcXefgh"}, 1, 5},
};

// GoogleTest finds this function through the argument's type and prints the name in its messages,
// instead of falling back on the raw bytes of the struct.
void PrintTo(const AnsiCase& c, std::ostream* out) { *out << c.name; }

class LocalScreenAnsi : public LocalScreenTest, public ::testing::WithParamInterface<AnsiCase> {};

// Cursor sequences stop at row 24, though MoveCursor can reach row 25: "25;1H" puts its X on row
// 24. Erasing includes the cursor's own cell, so erasing to the start of the line from column 4
// blanks four letters. Rows beyond those listed are not compared.
TEST_P(LocalScreenAnsi, ActsAsTheCallersTerminal) {
  const AnsiCase& c = GetParam();
  // Each row is placed by MoveCursor and written without a line end, since a line end on row 24
  // would scroll the pattern up.
  for (int row = 1; row <= 24; ++row) {
    screen.MoveCursor(row, 1);
    screen.Write("abcdefgh", false);
  }
  screen.MoveCursor(kStatusRow, 1);
  screen.Write("STATUS", false);
  screen.MoveCursor(3, 4);
  screen.Write(c.bytes, false);
  for (std::size_t i = 0; i < c.rows.size(); ++i) {
    EXPECT_EQ(screen.RowText(static_cast<int>(i) + 1), c.rows[i]) << "row " << i + 1;
  }
  EXPECT_EQ(screen.RowText(kStatusRow), "STATUS");
  ExpectCursor(c.row, c.col);
}

INSTANTIATE_TEST_SUITE_P(Sequences, LocalScreenAnsi, ::testing::ValuesIn(kAnsiCases));

// Sequences number red 1 and blue 4, the PC the other way about, so 31;44 gives 4 on 1. Bright
// adds 8 and blink 16 to the foreground. Default colours bring back 7 on 0 but keep bright, hence
// 15. Reverse swaps 1 and 6 while bright stays with the foreground, giving 6 + 8 on 1.
TEST_F(LocalScreenTest, ColourSequencesSetThePcColours) {
  const struct {
    const char* name;
    std::string bytes;
    Cell cell;
  } cases[] = {
      {"red on blue", "\x1b[31;44mX", {'X', 4, 1}},
      {"bright red", "\x1b[1;31mX", {'X', 12, 0}},
      {"bright stays over a colour change", "\x1b[1m\x1b[33mX", {'X', 14, 0}},
      {"normal intensity", "\x1b[1;36;22mX", {'X', 3, 0}},
      {"blink, then steady", "\x1b[5;32m\x1b[25mX", {'X', 2, 0}},
      {"blink", "\x1b[5;32mX", {'X', 2 + 16, 0}},
      {"reset", "\x1b[1;31;42m\x1b[0mX", {'X', 7, 0}},
      {"empty is reset", "\x1b[1;31;42m\x1b[mX", {'X', 7, 0}},
      {"default colours", "\x1b[1;31;42m\x1b[39;49mX", {'X', 15, 0}},
      {"reverse", "\x1b[1;34;43m\x1b[7mX", {'X', 6 + 8, 1}},
      {"not reversed", "\x1b[34;43;7;27mX", {'X', 1, 6}},
      {"unknown codes are passed over", "\x1b[31;4;38;99mX", {'X', 4, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // SetColor also drops the brightness left by the case before: "not reversed" follows a bright
    // case and expects 1, not 9.
    screen.SetColor(7, 0);
    screen.MoveCursor(1, 1);
    screen.Write(c.bytes, false);
    EXPECT_EQ(screen.At(1, 1), c.cell);
  }
}

// Blanks take the background the text has set: 44 is the PC's 1, and 41 its 4. The erase to the
// end of the line reaches row 1, column 1, because 2J has homed the cursor.
TEST_F(LocalScreenTest, ClearsOfTheTextBlankInTheColourInForce) {
  screen.Write("\x1b[44m\x1b[2J", false);
  EXPECT_EQ(screen.At(24, 80), (Cell{' ', 7, 1}));
  screen.Write("\x1b[41m\x1b[K", false);
  EXPECT_EQ(screen.At(1, 1), (Cell{' ', 7, 4}));
  EXPECT_EQ(screen.At(kStatusRow, 1), (Cell{' ', 7, 0})) << "the status row is left alone";
}

// The first five pieces make a single 1;31m, so a half-read sequence has to outlive each write.
// The line end then drops the unfinished one, and the m after it is plain text.
TEST_F(LocalScreenTest, SequencesSplitAcrossWritesStillAct) {
  for (const char* piece : {"\x1b", "[", "1;3", "1", "m", "X"}) screen.Write(piece, false);
  EXPECT_EQ(screen.At(1, 1), (Cell{'X', 12, 0}));
  screen.Write("\x1b[", true);
  screen.Write("m", false);
  EXPECT_EQ(screen.RowText(2), "m") << "a line end ends the sequence";
}

TEST_F(LocalScreenTest, BellsAreCountedAndTakeNoCell) {
  screen.Write("\a\aX\a", false);
  EXPECT_EQ(screen.Bells(), 3);
  EXPECT_EQ(screen.RowText(1), "X");
  ExpectCursor(1, 2);
}

// Numbers out of range are pulled to the nearest edge: 0 and -3 become 1, 40 becomes row 25 and
// 200 becomes column 80. The status row is within reach here.
TEST_F(LocalScreenTest, CursorPositionsAreClampedOntoTheScreen) {
  screen.MoveCursor(0, -3);
  ExpectCursor(1, 1);
  screen.MoveCursor(40, 200);
  ExpectCursor(kStatusRow, kScreenColumns);
}

TEST_F(LocalScreenTest, AScreenNoLongerKeptIgnoresTextButPassesNotesOn) {
  std::vector<std::string> notes;
  screen.CopyNotesTo([&](std::string_view note) { notes.emplace_back(note); });
  screen.Write("KEPT", true);
  // From here a write changes neither the cells, the cursor nor the bell count. The cursor stays
  // at row 2, column 1, where the line end after KEPT left it. Notes go to the callback and still
  // arrive.
  screen.StopKeeping();
  screen.Write("\x0cDROPPED\x1b[5;5H\a", true);
  screen.Note("A NOTE");
  EXPECT_EQ(screen.RowText(1), "KEPT");
  EXPECT_EQ(screen.RowText(2), "");
  EXPECT_EQ(screen.Bells(), 0);
  ExpectCursor(2, 1);
  EXPECT_EQ(notes, std::vector<std::string>{"A NOTE"});
}

TEST_F(LocalScreenTest, EveryChangeMovesTheVersion) {
  // The order matters: hiding comes before showing, so that showing is a real change. The version
  // only has to differ afterwards; the test does not ask by how much.
  const std::function<void()> changes[] = {
      [&] { screen.Write("A", true); },
      [&] { screen.MoveCursor(3, 3); },    [&] { screen.HideCursor(); },
      [&] { screen.ShowCursor(); },        [&] { screen.SetColor(1, 2); },
      [&] { screen.Clear(); },
  };
  for (const auto& change : changes) {
    const std::uint64_t before = screen.Version();
    change();
    EXPECT_NE(screen.Version(), before);
  }
}

}  // namespace
}  // namespace tunx

namespace tunx::testing {
namespace {

// Runs of glyphs are put a row at a time: the screen ends the same as when the same bytes
// come one write at a time, across the wrap at column 80, the cut on row 25, scrolling,
// escapes and controls.
TEST(LocalScreenRuns, AWholeWriteEndsAsByteByByte) {
  const std::string row(100, 'r');
  // In the first case eleven glyphs fit from column 70, the next 80 fill row 2 and nine land on
  // row 3. On row 25 the same text ends after its eleventh glyph.
  struct {
    int row;
    int col;
    std::string text;
  } cases[] = {
      {1, 70, row},
      {24, 75, row + "\r" + row},
      {25, 70, row},
      {3, 1, "ab\x1b[31mcd\x1b[2;5Hef\tgh\x08i\x1dj\x07" + row},
      {24, 1, std::string(500, 'x') + "\x1b[7m" + row + "\x1b[0m\x0c" + row},
  };
  for (const auto& c : cases) {
    LocalScreen whole;
    LocalScreen bytes;
    for (LocalScreen* screen : {&whole, &bytes}) {
      // A colour other than the starting one makes a cell that missed it show up in the
      // comparison.
      screen->SetColor(14, 1);
      screen->MoveCursor(c.row, c.col);
    }
    whole.Write(c.text, false);
    for (char ch : c.text) bytes.Write(std::string_view(&ch, 1), false);
    EXPECT_EQ(whole.Cells(), bytes.Cells()) << c.text;
    EXPECT_EQ(whole.CursorRow(), bytes.CursorRow()) << c.text;
    EXPECT_EQ(whole.CursorCol(), bytes.CursorCol()) << c.text;
    // The wrap still pending shows in where the next glyph goes.
    whole.Write("Z", false);
    bytes.Write("Z", false);
    EXPECT_EQ(whole.Cells(), bytes.Cells()) << c.text;
  }
}

}  // namespace
}  // namespace tunx::testing

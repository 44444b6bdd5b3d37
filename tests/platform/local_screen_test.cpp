#include "platform/local_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tunx {
namespace {

using namespace std::string_literals;

class LocalScreenTest : public ::testing::Test {
 protected:
  void ExpectCursor(int row, int col) {
    EXPECT_EQ(screen.CursorRow(), row);
    EXPECT_EQ(screen.CursorCol(), col);
  }

  LocalScreen screen;
};

TEST_F(LocalScreenTest, LinesScrollRowsOneToTwentyFourAndHoldTheStatusRow) {
  screen.MoveCursor(kStatusRow, 1);
  screen.Write("STATUS", false);
  screen.MoveCursor(1, 1);
  for (int n = 1; n <= 29; ++n) screen.WriteLine("L" + std::to_string(n));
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
    screen.SetColor(7, 0);
  }
}

TEST_F(LocalScreenTest, FormFeedInsideTextClearsBeforeTheRest) {
  screen.Write("AB\x0c" "CD", true);
  EXPECT_EQ(screen.RowText(1), "CD");
  ExpectCursor(2, 1);
}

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
      {"right (28)", 3, 10, "\x1c", 3, 11},
      {"right (28) at column 80", 3, 80, "\x1c", 3, 80},
      {"up (30)", 3, 10, "\x1e", 2, 10},
      {"up (30) at row 1", 1, 10, "\x1e", 1, 10},
      {"down (31)", 3, 10, "\x1f", 4, 10},
      {"down (31) at row 24", 24, 10, "\x1f", 24, 10},
      {"home (11)", 20, 50, "\x0b", 1, 1},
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
  const std::string glyphs = "\x00\x01\x06\x0e\x1b\x7f\xb0\xff"s;
  screen.Write(glyphs, false);
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    EXPECT_EQ(screen.At(1, static_cast<int>(i) + 1).glyph, static_cast<std::uint8_t>(glyphs[i]));
  }
  ExpectCursor(1, static_cast<int>(glyphs.size()) + 1);
}

TEST_F(LocalScreenTest, GlyphInColumnEightyWrapsOnlyWhenTheNextGlyphComes) {
  screen.MoveCursor(5, 79);
  screen.Write("AB", false);
  ExpectCursor(5, 80);
  EXPECT_EQ(screen.RowText(5).substr(78), "AB");
  screen.Write("C", false);
  EXPECT_EQ(screen.RowText(6), "C");
  ExpectCursor(6, 2);
}

TEST_F(LocalScreenTest, LineEndAfterAFullRowGoesDownOnce) {
  screen.WriteLine(std::string(80, 'X'));
  screen.WriteLine("NEXT");
  EXPECT_EQ(screen.RowText(1), std::string(80, 'X'));
  EXPECT_EQ(screen.RowText(2), "NEXT");
  ExpectCursor(3, 1);
}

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
  screen.Write("\x1d \x1d", false);
  EXPECT_EQ(screen.RowText(7), std::string(77, ' ') + "AB");
  ExpectCursor(7, 80);
  screen.Write("\x1d \x1d", false);
  EXPECT_EQ(screen.RowText(7), std::string(77, ' ') + "A");
  ExpectCursor(7, 79);
  screen.Write("Q", false);
  EXPECT_EQ(screen.RowText(7), std::string(77, ' ') + "AQ");
  EXPECT_EQ(screen.RowText(8), "");
}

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

TEST_F(LocalScreenTest, BellsAreCountedAndTakeNoCell) {
  screen.Write("\a\aX\a", false);
  EXPECT_EQ(screen.Bells(), 3);
  EXPECT_EQ(screen.RowText(1), "X");
  ExpectCursor(1, 2);
}

TEST_F(LocalScreenTest, CursorPositionsAreClampedOntoTheScreen) {
  screen.MoveCursor(0, -3);
  ExpectCursor(1, 1);
  screen.MoveCursor(40, 200);
  ExpectCursor(kStatusRow, kScreenColumns);
}

TEST_F(LocalScreenTest, EveryChangeMovesTheVersion) {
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

/*
 * Checks the sysop's status line on the bottom row of the local screen: what it shows, when it is
 * drawn and what it survives. DrawStatusLine writes it without disturbing the cursor or colours.
 * Mirrored output scrolls in the rows above, and ClearScreen and ToggleSnoop have to bring the
 * line back after wiping the screen. The last test runs the link set-up and looks at the row when
 * the door first waits for a key.
 */
#include "supervision/status_line.h"

#include <gtest/gtest.h>

#include <string>

#include "startup/link_setup.h"
#include "supervision/hot_keys.h"
#include "terminal/output.h"
#include "unit/call_test.h"
#include "unit/whole_call_test.h"

namespace tunx::testing {
namespace {

const std::string kLegend = " * [F8] ForceOff   [F9] Snoop   [F10] Chat * On at: ";

class StatusLineTest : public CallTest {
 protected:
  StatusLineTest() {
    state.callerFirstName = "Ann";
    state.callerLastName = "Lee";
    state.startTime = "09:05:00";
  }

  // Ends the line as well, so each call moves the mirrored output on by at least one row.
  void Say(const std::string& text) {
    state.ioText = text;
    SendLine();
  }
};

TEST_F(StatusLineTest, ShowsTheCallerTheKeysAndTheStartInLightCyanOnBlue) {
  host->screen.MoveCursor(5, 7);
  DrawStatusLine();
  const std::string line = "   Ann Lee" + kLegend + "09:05:00";
  // Three blanks, seven characters of name, 52 of legend and eight of time make 70.
  EXPECT_EQ(line.size(), 70u);
  EXPECT_EQ(Row(kStatusRow), line);
  // The first column, the start of the name and the last column written; column 71 below shows
  // where the colour stops.
  for (int col : {1, 4, 70}) {
    EXPECT_EQ(host->screen.At(kStatusRow, col).fg, 11) << col;
    EXPECT_EQ(host->screen.At(kStatusRow, col).bg, 1) << col;
  }
  // Nothing is padded: the rest of the row keeps what it had.
  EXPECT_EQ(host->screen.At(kStatusRow, 71).bg, 0);
  EXPECT_EQ(host->screen.Fg(), 7);
  EXPECT_EQ(host->screen.Bg(), 0);
  EXPECT_EQ(host->screen.CursorRow(), 5);
  EXPECT_EQ(host->screen.CursorCol(), 7);
  EXPECT_EQ(Sent(), "");
}

TEST_F(StatusLineTest, LongNamesAreCutAtTheScreensEdge) {
  state.callerFirstName = std::string(30, 'F');
  state.callerLastName = std::string(30, 'L');
  DrawStatusLine();
  // This comes to 116 characters before the time, so the start time is lost entirely and is left
  // out here. The cut must neither wrap nor scroll, which the empty row above and the unmoved
  // cursor show.
  const std::string full = "   " + state.callerFirstName + " " + state.callerLastName + kLegend;
  EXPECT_EQ(Row(kStatusRow), full.substr(0, kScreenColumns));
  EXPECT_EQ(Row(kStatusRow - 1), "");
  EXPECT_EQ(host->screen.CursorRow(), 1);
  EXPECT_EQ(host->screen.CursorCol(), 1);
}

TEST_F(StatusLineTest, MirroredOutputScrollsBeneathItAndAClearRedrawsIt) {
  state.snoopOn = true;
  DrawStatusLine();
  const std::string line = Row(kStatusRow);
  // A line with a two-digit number has 97 characters: 80 fill one row and 17 dots wrap to the
  // next. The line end then leaves the row just above the status line empty, and that row is where
  // scrolling happens.
  for (int i = 1; i <= 40; ++i) Say("line " + std::to_string(i) + std::string(90, '.'));
  EXPECT_EQ(Row(kStatusRow), line);
  EXPECT_EQ(Row(kStatusRow - 1), "");
  EXPECT_EQ(Row(kStatusRow - 2), std::string(17, '.'));
  EXPECT_EQ(Row(kStatusRow - 3), "line 40" + std::string(73, '.'));

  ClearScreen();
  for (int row = 1; row < kStatusRow; ++row) EXPECT_EQ(Row(row), "") << row;
  EXPECT_EQ(Row(kStatusRow), line);
  // The cursor is in row 2 because the form feed is sent as a line, with a line end after it.
  EXPECT_EQ(host->screen.CursorRow(), 2);
  EXPECT_EQ(host->screen.CursorCol(), 1);
}

TEST_F(StatusLineTest, AClearWithoutSnoopSendsTheFormFeedOnly) {
  ClearScreen();
  EXPECT_EQ(Sent(), "\f\r\n");
  EXPECT_EQ(Row(kStatusRow), "");
}

// A local call shows every output whatever snoop says, and the link set-up draws the
// status line for it: a clear keeps it.
TEST_F(StatusLineTest, AClearInLocalModeRedrawsItWithSnoopOff) {
  MakeLocal();
  DrawStatusLine();
  const std::string line = Row(kStatusRow);
  ClearScreen();
  EXPECT_EQ(Row(kStatusRow), line);
  EXPECT_EQ(host->screen.CursorRow(), 2);
}

TEST_F(StatusLineTest, F9TwiceSwitchesTheMirrorOffAndOnAgain) {
  state.snoopOn = true;
  Say("BEFORE");
  DrawStatusLine();
  const std::string status = Row(kStatusRow);

  // Switching the mirror off blanks the whole screen, status line included, and hides the cursor.
  ToggleSnoop();
  EXPECT_FALSE(state.snoopOn);
  for (int row = 1; row <= kStatusRow; ++row) EXPECT_EQ(Row(row), "") << row;
  EXPECT_TRUE(host->screen.CursorHidden());
  // Nothing may show locally, but the caller still gets this line, as the bytes at the end of the
  // test prove.
  Say("UNSEEN");
  for (int row = 1; row <= kStatusRow; ++row) EXPECT_EQ(Row(row), "") << row;

  ToggleSnoop();
  EXPECT_TRUE(state.snoopOn);
  // Written on row 24, whose line end scrolls it up one row: the mirror goes on below it.
  EXPECT_EQ(Row(kStatusRow - 2), "SNOOP ON");
  EXPECT_EQ(Row(kStatusRow), status);
  EXPECT_EQ(host->screen.CursorRow(), kStatusRow - 1);
  Say("AFTER");
  EXPECT_EQ(Row(kStatusRow - 3), "SNOOP ON");
  EXPECT_EQ(Row(kStatusRow - 2), "AFTER");
  EXPECT_EQ(Row(kStatusRow), status);
  // SNOOP ON is missing here: it is a note for the local screen and is not sent to the caller.
  EXPECT_EQ(Sent(), "BEFORE\r\nUNSEEN\r\nAFTER\r\n");
}

TEST_F(StatusLineTest, F9InLocalModeDoesNothingAtAll) {
  MakeLocal();
  for (bool snoop : {false, true}) {
    state.snoopOn = snoop;
    // Comparing versions shows that the screen was not touched at all, which its text alone could
    // not.
    const std::uint64_t version = host->screen.Version();
    ToggleSnoop();
    EXPECT_EQ(state.snoopOn, snoop);
    EXPECT_EQ(host->screen.Version(), version);
  }
}

// The link set-up draws it for the sysop who watches or is the caller, before the first
// question clears anything.
struct LinkCase {
  const char* name;
  bool snoopOn;
  // A speed of "0" makes the call local, so the line is drawn there although snoop is off.
  const char* speed;
  bool drawn;
};

class StatusLineAtLinkSetUp : public WholeCallTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(StatusLineAtLinkSetUp, IsDrawnWhenTheSysopWatches) {
  state.callerName = "ANN LEE   ";
  state.connectSpeed = GetParam().speed;
  state.eightBitLine = kEightBitLine;
  state.graphicsMode = kGraphicsPlain;
  state.snoopOn = GetParam().snoopOn;
  // The set-up takes the start time from the clock, hence 09:05:00 in the expected line.
  host->clock.Set(9, 5, 0);
  std::string atColourQuestion;
  // The row is read at the first wait for a key, before the answers are typed, because later
  // output can clear the screen. The keys then carry the call through to its normal return.
  AtFirstWait([&] {
    atColourQuestion = host->screen.RowText(kStatusRow);
    host->keyboard.Type("\rq\r20\r");
  });
  EXPECT_EQ(EndStatus(SetUpLink), ExitStatus::kReturnedToBbs);
  // The name arrives in capitals with trailing blanks and is shown as Ann Lee.
  EXPECT_EQ(atColourQuestion, GetParam().drawn ? "   Ann Lee" + kLegend + "09:05:00" : "");
}

INSTANTIATE_TEST_SUITE_P(Calls, StatusLineAtLinkSetUp,
                         ::testing::Values(LinkCase{"RemoteWatched", true, "2400", true},
                                           LinkCase{"RemoteUnwatched", false, "2400", false},
                                           LinkCase{"Local", false, "0", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tunx::testing

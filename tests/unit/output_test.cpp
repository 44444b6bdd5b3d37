/*
 * Checks what one output puts on the caller's line and on the local screen. A test fills the
 * door's state with text, colours, position and flags, calls EmitText, SendText, SendLine or
 * ClearScreen, then compares the bytes sent and the screen's cells. SendText and SendLine take
 * their text from ioText and use up the position, while EmitText sends sendText and leaves the
 * position alone. The last part covers what follows an output: the carrier check and the time
 * limit, either of which can end the program by an exception.
 */
#include "terminal/output.h"

#include <gtest/gtest.h>

#include <string>

#include "terminal/program_end.h"
#include "unit/call_test.h"

namespace tunx::testing {
namespace {

using OutputTest = CallTest;

// Colour 7 on 0 gives 37 and 40, since ANSI adds 30 to the foreground and 40 to the background;
// the final 1 is bright.
const std::string kWhiteOnBlack = kEsc + "[37;40;1m";
const std::string kReset = kEsc + "[0m";

struct BytesCase {
  const char* name;
  float colorOn;
  std::int16_t row;
  std::int16_t col;
  float noLineEnd;
  std::string text;
  std::string expected;
};

TEST_F(OutputTest, EmitTextSendsTheCallerItsBytesInOrder) {
  // In colour, the carriage return goes out before the reset and the line feed after it. A
  // position is sent, behind the colours, only when row and column are both set. noLineEnd holds
  // back the line end only at kFlagOn: a 2 still ends the line.
  const BytesCase cases[] = {
      {"line, colour on", kFlagOn, 0, 0, kFlagOff, "HELLO", kWhiteOnBlack + "HELLO\r" + kReset + "\n"},
      {"line, colour off", kFlagOff, 0, 0, kFlagOff, "HELLO", "HELLO\r\n"},
      {"empty line, colour on", kFlagOn, 0, 0, kFlagOff, "", kWhiteOnBlack + "\r" + kReset + "\n"},
      {"empty line, colour off", kFlagOff, 0, 0, kFlagOff, "", "\r\n"},
      {"prompt at a position, colour on", kFlagOn, 13, 42, kFlagOn, " SELECT A NUMBER ->",
       kWhiteOnBlack + kEsc + "[13;42H SELECT A NUMBER ->" + kReset},
      {"line at a position, colour off", kFlagOff, 1, 80, kFlagOff, "X", kEsc + "[1;80HX\r\n"},
      {"row only", kFlagOff, 5, 0, kFlagOff, "X", "X\r\n"},
      {"column only", kFlagOn, 0, 7, kFlagOn, "X", kWhiteOnBlack + "X" + kReset},
      {"noLineEnd other than 1", kFlagOff, 0, 0, 2, "X", "X\r\n"},
  };
  // Every field is set again for each case, because the state and the sent bytes carry over from
  // the one before.
  for (const BytesCase& c : cases) {
    host->line.sent.clear();
    state.colorOn = c.colorOn;
    state.fgColor = 7;
    state.bgColor = 0;
    state.brightOn = kFlagOn;
    state.cursorRow = c.row;
    state.cursorCol = c.col;
    state.noLineEnd = c.noLineEnd;
    state.sendText = c.text;
    EmitText();
    EXPECT_EQ(Sent(), c.expected) << c.name;
    // noLineEnd serves one output and is then switched off, whereas the position outlives
    // EmitText.
    EXPECT_EQ(state.noLineEnd, kFlagOff) << c.name;
    EXPECT_EQ(state.cursorRow, c.row) << c.name;
    EXPECT_EQ(state.cursorCol, c.col) << c.name;
  }
}

TEST_F(OutputTest, WithoutLineFeedsALineEndsInACarriageReturnAlone) {
  state.sendLineFeeds = false;
  state.sendText = "X";
  EmitText();
  EXPECT_EQ(Sent(), "X\r");
}

TEST_F(OutputTest, SendLineAndSendTextUseThePositionOnceAndKeepTheText) {
  state.ioText = "MENU";
  state.cursorRow = 3;
  state.cursorCol = 10;
  SendText();
  state.ioText = "NEXT";
  SendLine();
  // NEXT follows MENU directly: SendText sends no line end, and the position was cleared before
  // the second output.
  EXPECT_EQ(Sent(), kEsc + "[3;10HMENU" + "NEXT\r\n");
  EXPECT_EQ(state.ioText, "NEXT");
  EXPECT_EQ(state.sendText, "NEXT");
  EXPECT_EQ(state.cursorRow, 0);
  EXPECT_EQ(state.cursorCol, 0);

  state.cursorRow = 4;  // only one of the two: no position, both still cleared
  SendLine();
  EXPECT_EQ(state.cursorRow, 0);
}

TEST_F(OutputTest, SnoopMirrorsTheOutputOnTheLocalScreen) {
  state.snoopOn = true;
  state.ioText = "FIRST";
  SendLine();
  state.ioText = "AT 5,20";
  state.cursorRow = 5;
  state.cursorCol = 20;
  SendText();
  EXPECT_EQ(Row(1), "FIRST");
  EXPECT_EQ(Row(5), std::string(19, ' ') + "AT 5,20");
  EXPECT_EQ(host->screen.CursorRow(), 5);
  // The text starts in column 20 and has seven characters, so the cursor rests in column 27.
  EXPECT_EQ(host->screen.CursorCol(), 27);
}

// The state counts colours in ANSI order, the screen in PC order: ANSI red is 1 and blue 4, while
// the screen has blue 1 and red 4. So 1 on 4 arrives as 4 on 1, although no text is written.
TEST_F(OutputTest, WithoutSnoopOnlyTheLocalColourChanges) {
  state.colorOn = kFlagOn;
  state.fgColor = 1;
  state.bgColor = 4;
  state.ioText = "RED ON BLUE";
  SendLine();
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(host->screen.Fg(), 4);
  EXPECT_EQ(host->screen.Bg(), 1);
  EXPECT_EQ(Sent(), kEsc + "[31;44m" + "RED ON BLUE\r" + kReset + "\n");
}

TEST_F(OutputTest, LocalModeWritesTheScreenOnlyAndSkipsTheCarrierCheck) {
  MakeLocal();
  state.colorOn = kFlagOn;
  state.ioText = "LOCAL";
  SendLine();
  EXPECT_EQ(Row(1), "LOCAL");
  EXPECT_EQ(Sent(), "");
  // The carrier check reads the modem status through the UART, so no reads means that it was
  // skipped.
  EXPECT_EQ(host->uart.reads, 0);
}

// An item of the menu as the reader writes it: colours and bright, an empty line, then
// the text at its place.
void WriteMenuItem(DoorState& state) {
  state.fgColor = 0;
  state.bgColor = 2;
  state.brightOn = kFlagOn;
  state.ioText = "";
  SendLine();
  state.cursorRow = 3;
  state.cursorCol = 15;
  state.ioText = "A)  TNUX Index";
  SendLine();
}

TEST_F(OutputTest, TheLocalScreenShowsTheCallersColoursInLocalModeToo) {
  state.colorOn = kFlagOn;
  state.snoopOn = true;
  WriteMenuItem(state);
  const Cell onTheLine = host->screen.At(3, 15);
  // Bright adds 8 to the foreground, which turns black 0 into 8; green is 2 in both colour orders.
  EXPECT_EQ(onTheLine, (Cell{'A', 8, 2})) << "bright black on green, as the caller gets it";

  // Without this clear, the cell left by the first run would satisfy the second comparison.
  host->screen.Clear();
  MakeLocal();
  WriteMenuItem(state);
  EXPECT_EQ(host->screen.At(3, 15), onTheLine);
}

TEST_F(OutputTest, AfterAnOutputInColourBothScreensAreBackToTheirDefaultColours) {
  // The order matters: MakeLocal is not undone, so the case on a line has to come first.
  for (const bool local : {false, true}) {
    SCOPED_TRACE(local ? "local" : "on a line");
    if (local) MakeLocal();
    state.snoopOn = true;
    state.colorOn = kFlagOn;
    state.fgColor = 7;
    state.bgColor = 4;
    state.brightOn = kFlagOn;
    state.cursorRow = 13;
    state.cursorCol = 42;
    state.ioText = " SELECT A NUMBER ->";
    SendText();
    // What the caller types next is echoed after the reset that closed the prompt.
    host->screen.Write("7", false);
    // White 7 with bright is 15, and ANSI blue 4 is 1 on the screen. The prompt is 19 characters
    // long from column 42, so the typed 7 lands in column 61 with the default colours.
    EXPECT_EQ(host->screen.At(13, 42), (Cell{' ', 15, 1}));
    EXPECT_EQ(host->screen.At(13, 61), (Cell{'7', 7, 0}));
  }
}

TEST_F(OutputTest, AnsiCodesInTheTextActOnTheLocalScreenAsOnTheCallers) {
  state.snoopOn = true;
  state.ioText = "\x1b[1;31mRED\x1b[0m \x10PLAY\x11 \x1e\x1f";
  SendLine();
  EXPECT_EQ(Sent(), state.ioText + "\r\n") << "the caller's bytes are the text as it is";
  // The escape sequences take up no columns, and the control bytes 0x10, 0x11, 0x1E and 0x1F are
  // shown as characters. ANSI red with bright becomes 12, and the reset brings 7 on 0 back before
  // column 5.
  EXPECT_EQ(Row(1), "RED \x10PLAY\x11 \x1e\x1f");
  EXPECT_EQ(host->screen.At(1, 1), (Cell{'R', 12, 0}));
  EXPECT_EQ(host->screen.At(1, 5), (Cell{'\x10', 7, 0}));
  EXPECT_EQ(host->screen.CursorRow(), 2);
}

TEST_F(OutputTest, EveryOutputToTheCallerIsFollowedByTheCarrierCheck) {
  SetCarrier(false);
  state.ioText = "LAST WORDS";
  EXPECT_EQ(EndStatus(SendLine), ExitStatus::kCarrierLost);
  // The text is complete on the line, which shows that the check comes after the output and not
  // before it.
  EXPECT_EQ(Sent(), "LAST WORDS\r\n");
}

TEST_F(OutputTest, ClearScreenSendsAFormFeedLine) {
  state.snoopOn = true;
  state.ioText = "OLD";
  SendLine();
  host->line.sent.clear();
  ClearScreen();
  EXPECT_EQ(Sent(), "\x0c\r\n");
  EXPECT_EQ(Row(1), "");
  // The form feed clears the local screen and puts the cursor at the top; the line end then moves
  // it to row 2.
  EXPECT_EQ(host->screen.CursorRow(), 2);
}

TEST_F(OutputTest, ClearScreenInColourWrapsTheFormFeed) {
  state.colorOn = kFlagOn;
  state.fgColor = 7;
  state.brightOn = kFlagOn;
  ClearScreen();
  EXPECT_EQ(Sent(), kWhiteOnBlack + "\x0c\r" + kReset + "\n");
}

// The sysop's switch for plain terminals: the form feed stays first, and the local screen
// takes the ANSI clear as the caller's terminal does.
TEST_F(OutputTest, ClearScreenAddsTheAnsiClearAndHomeWhenTheSysopAsks) {
  host->platform.ansiClear = true;
  state.snoopOn = true;
  state.colorOn = kFlagOn;
  state.fgColor = 7;
  state.brightOn = kFlagOn;
  state.ioText = "OLD";
  SendLine();
  host->line.sent.clear();
  ClearScreen();
  EXPECT_EQ(Sent(), kWhiteOnBlack + "\x0c" + kEsc + "[2J" + kEsc + "[H\r" + kReset + "\n");
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(host->screen.CursorRow(), 2);
}

// The clock is already one second past the end. The text that was due still goes out, then the
// message, and the armed five-minute warning does not appear among the bytes.
TEST_F(OutputTest, TimeUpSendsTheDueTextThenTheMessageOnceAndEnds) {
  state.endTime = static_cast<float>(host->clock.seconds - 1);
  state.warnArmed = kFlagOn;
  state.warnMinutes = 5;
  state.ioText = "A LINE OF THE FILE";
  EXPECT_EQ(EndStatus(SendLine), ExitStatus::kTimeLimit);
  EXPECT_EQ(Sent(), "A LINE OF THE FILE\r\nTIME LIMIT EXCEEDED!\r\n");
  EXPECT_FALSE(host->line.IsOpen());
}

TEST_F(OutputTest, TimeChecksRunAgainAfterAnEndUnwoundThem) {
  state.endTime = 0;
  EXPECT_THROW(SendLine(), ProgramEnd);
  // The first end closed the line, so it must be opened again for the second call. That call has
  // to report the time limit once more: the exception that ended the first must leave nothing
  // behind that keeps the check from running. The leading line end is the empty ioText.
  host->line.Open("COM2: 2400,N,8,1,CS,DS,CD");
  host->line.sent.clear();
  EXPECT_THROW(SendLine(), ProgramEnd);
  EXPECT_EQ(Sent(), "\r\nTIME LIMIT EXCEEDED!\r\n");
}

TEST_F(OutputTest, LocalTimeUpShowsTheMessageOnTheScreenOnly) {
  MakeLocal();
  state.endTime = 0;
  state.ioText = "TITLE";
  EXPECT_THROW(SendLine(), ProgramEnd);
  EXPECT_EQ(Row(1), "TITLE");
  EXPECT_EQ(Row(2), "TIME LIMIT EXCEEDED!");
}

}  // namespace
}  // namespace tunx::testing

/*
 * Checks how the door's colours reach the caller as an escape sequence and the local screen as
 * colour numbers. SetColor is tried directly with a table of cases, then through SendLine with the
 * colours held in the door state. The last test pins the table that turns the caller's colour
 * numbers into the local ones.
 */
#include "terminal/color.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "terminal/output.h"
#include "unit/call_test.h"

namespace tunx::testing {
namespace {

using ColorTest = CallTest;

struct ColorCase {
  const char* name;
  float fg, bg, blink, bright;
  bool localOnly;
  // What SetColor leaves in its arguments, which it takes by reference.
  float fgAfter, bgAfter, blinkAfter, brightAfter;
  // The local foreground adds 8 for bright and 16 for blinking before it is mapped: blinking
  // bright 3 is 27, which ColorMap turns into 30.
  int localFg, localBg;
  std::string sent;
};

TEST_F(ColorTest, SetColorFollowsTheColourRules) {
  // Equal colours would hide the text, so they become 7 on 0. In each case blink ends off and
  // bright on, whatever went in. A bright of 2 sends no ";1". Colours 9 and 12 go out as 7 but
  // stay as they are in the arguments.
  const ColorCase cases[] = {
      {"white on white", 7, 7, kFlagOff, kFlagOn, false,
       7, 0, kFlagOff, kFlagOn, 15, 0, kEsc + "[37;40;1m"},
      {"black on black", 0, 0, kFlagOff, kFlagOff, false,
       7, 0, kFlagOff, kFlagOn, 7, 0, kEsc + "[37;40m"},
      {"yellow on blue, bright", 3, 4, kFlagOff, kFlagOn, false,
       3, 4, kFlagOff, kFlagOn, 14, 1, kEsc + "[33;44;1m"},
      {"red, not bright", 1, 0, kFlagOff, kFlagOff, false,
       1, 0, kFlagOff, kFlagOn, 4, 0, kEsc + "[31;40m"},
      {"bright other than 1", 1, 0, kFlagOff, 2, false,
       1, 0, kFlagOff, kFlagOn, 4, 0, kEsc + "[31;40m"},
      {"blinking and bright", 7, 4, kFlagOn, kFlagOn, false,
       7, 4, kFlagOff, kFlagOn, 31, 1, kEsc + "[37;44;5;1m"},
      {"local only", 3, 4, kFlagOn, kFlagOn, true,
       3, 4, kFlagOff, kFlagOn, 30, 1, ""},
      {"colours out of range", 9, 12, kFlagOff, kFlagOff, false,
       9, 12, kFlagOff, kFlagOn, 7, 7, kEsc + "[37;47m"},
  };
  for (const ColorCase& c : cases) {
    host->line.sent.clear();
    // Fresh variables, because SetColor writes to them and the cases are const.
    float fg = c.fg, bg = c.bg, blink = c.blink, bright = c.bright;
    bool localOnly = c.localOnly;
    SetColor(fg, bg, blink, bright, localOnly);
    EXPECT_EQ(Sent(), c.sent) << c.name;
    EXPECT_EQ(fg, c.fgAfter) << c.name;
    EXPECT_EQ(bg, c.bgAfter) << c.name;
    EXPECT_EQ(blink, c.blinkAfter) << c.name;
    EXPECT_EQ(bright, c.brightAfter) << c.name;
    EXPECT_EQ(host->screen.Fg(), c.localFg) << c.name;
    EXPECT_EQ(host->screen.Bg(), c.localBg) << c.name;
  }
}

TEST_F(ColorTest, AnOutputInColourLeavesTheRulesChangesInTheDoorState) {
  state.colorOn = kFlagOn;
  state.fgColor = 7;
  state.bgColor = 7;
  state.blinkOn = kFlagOn;
  state.ioText = "X";
  SendLine();
  // The reset goes out between the carriage return and the line feed, so the next line starts
  // without the colours.
  EXPECT_EQ(Sent(), kEsc + "[37;40;5m" + "X\r" + kEsc + "[0m\n");
  EXPECT_EQ(state.bgColor, 0);
  EXPECT_EQ(state.blinkOn, kFlagOff);
  EXPECT_EQ(state.brightOn, kFlagOn);
}

TEST_F(ColorTest, ColorMapExchangesTheRedAndBlueBits) {
  // Bit 1 and bit 4 change places, while 2, 8 and 16 stay: 3 (1 + 2) becomes 6 (4 + 2).
  const std::array<std::uint8_t, 32> expected = {0,  4,  2,  6,  1,  5,  3,  7,  8,  12, 10,
                                                 14, 9,  13, 11, 15, 16, 20, 18, 22, 17, 21,
                                                 19, 23, 24, 28, 26, 30, 25, 29, 27, 31};
  EXPECT_EQ(state.ColorMap, expected);
}

}  // namespace
}  // namespace tunx::testing

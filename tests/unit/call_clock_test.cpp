/*
 * Tests when a timed call ends and when its caller is warned. Each test moves a fake clock by
 * hand, sends a line of output and looks at what was sent and whether the call ended, since the
 * limit is checked as output goes out. The clock has to be started before a warning is armed or
 * time is moved, because the end time is counted from the moment of the start.
 */
#include "supervision/call_clock.h"

#include <gtest/gtest.h>

#include <string>

#include "terminal/output.h"
#include "unit/call_test.h"

namespace tunx::testing {
namespace {

using CallClockTest = CallTest;

constexpr std::int64_t kMidnight = 24 * 3600;

// One start of the clock: the two inputs, then the end expected in seconds from now and the colour
// flag expected.
struct StartCase {
  float minutesAllowed;
  float graphicsMode;
  float endAfter;
  float colorOn;
};

TEST_F(CallClockTest, StartingTheClockSetsTheEndAndTheColourFlag) {
  // Fractions of a minute count, so 2.5 gives 150 seconds, and a negative allowance puts the end
  // in the past.
  const StartCase cases[] = {
      {30, kGraphicsColor, 1800, kFlagOn},
      {2.5f, kGraphicsPlain, 150, kFlagOff},
      {0, 0, 0, kFlagOff},
      {-1, 3, -60, kFlagOff},
  };
  // Values that the start has to leave alone; they are checked again after the loop.
  state.warnMinutes = 3;
  state.warnArmed = kFlagOn;
  for (const StartCase& c : cases) {
    state.minutesAllowed = c.minutesAllowed;
    state.graphicsMode = c.graphicsMode;
    StartCallClock();
    EXPECT_EQ(state.endTime, SecondsOfDay() + c.endAfter) << c.minutesAllowed;
    EXPECT_EQ(state.colorOn, c.colorOn) << c.graphicsMode;
  }
  EXPECT_EQ(state.warnMinutes, 3);
  EXPECT_EQ(state.warnArmed, kFlagOn);
}

// At exactly 120 seconds the call goes on, and at 121 it ends. The second line still reaches the
// caller before the time limit message, so the output comes first and the check after it.
TEST_F(CallClockTest, TheCallGoesOnUpToItsLastSecond) {
  state.minutesAllowed = 2;
  StartCallClock();
  host->clock.seconds += 120;
  state.ioText = "STILL HERE";
  EXPECT_EQ(EndStatus(SendLine), std::nullopt);
  host->clock.seconds += 1;
  EXPECT_EQ(EndStatus(SendLine), ExitStatus::kTimeLimit);
  EXPECT_EQ(Sent(), "STILL HERE\r\nSTILL HERE\r\nTIME LIMIT EXCEEDED!\r\n");
  EXPECT_TRUE(DtrLowered()) << "the caller's time is up: the modem drops them";
}

TEST_F(CallClockTest, NoMinutesAllowedEndsAtTheFirstOutputASecondLater) {
  state.minutesAllowed = 0;
  StartCallClock();
  EXPECT_EQ(EndStatus(SendLine), std::nullopt);
  host->clock.seconds += 1;
  EXPECT_EQ(EndStatus(SendLine), ExitStatus::kTimeLimit);
}

// The seconds of the day run on past midnight: 23:55:00 is 86100, and ten minutes more give 86700,
// which is also 86400 + 300. If they fell back to 0, the end would never be reached.
TEST_F(CallClockTest, ALimitAfterMidnightStillEndsTheCall) {
  host->clock.Set(23, 55, 0);
  state.minutesAllowed = 10;
  StartCallClock();
  host->clock.seconds = kMidnight + 5 * 60;  // 00:05:00 the next day
  EXPECT_EQ(SecondsOfDay(), 86700);
  EXPECT_EQ(EndStatus(SendLine), std::nullopt);
  host->clock.seconds += 1;
  EXPECT_EQ(EndStatus(SendLine), ExitStatus::kTimeLimit);
}

// Ten minutes left; OutputsUntilTheEnd sends one line a minute up to the last second of the
// call and returns what the caller got besides those lines.
class TimeWarningTest : public CallTest {
 protected:
  TimeWarningTest() {
    state.minutesAllowed = 10;
    StartCallClock();
    state.warnMinutes = 5;
  }

  std::string OutputsUntilTheEnd() {
    std::string warnings;
    const auto end = static_cast<std::int64_t>(state.endTime);
    // Eleven outputs, from ten minutes left down to none, both ends included.
    for (std::int64_t at = end - 10 * 60; at <= end; at += 60) {
      host->clock.seconds = at;
      host->line.sent.clear();
      state.ioText = "X";
      SendLine();
      // Cuts the "X" and its line end, three bytes, and keeps what was sent after them.
      warnings += Sent().substr(3);
    }
    return warnings;
  }
};

const std::string kTwoMinutes = "\a\r** YOU HAVE 2 MINUTES REMAINING!! **\r\n";
const std::string kOneMinute = "\a\r** YOU HAVE 1 MINUTES REMAINING!! **\r\n";
const std::string kNoMinutes = "\a\r** YOU HAVE 0 MINUTES REMAINING!! **\r\n";

// The threshold is 5, yet no warning comes at five, four or three minutes left.
TEST_F(TimeWarningTest, AnArmedCallIsWarnedAtTwoOneAndNoMinutesLeft) {
  ArmTimeWarning();
  EXPECT_EQ(OutputsUntilTheEnd(), kTwoMinutes + kOneMinute + kNoMinutes);
  EXPECT_EQ(state.warnArmed, kFlagOff);
  EXPECT_EQ(state.warnMinutes, 0);
}

TEST_F(TimeWarningTest, AnUnarmedCallIsNeverWarned) { EXPECT_EQ(OutputsUntilTheEnd(), ""); }

// The first run leaves the threshold at 0 and the warning off, so arming again must restore both.
TEST_F(TimeWarningTest, MovingTheEndAndReArmingWarnsAgain) {
  ArmTimeWarning();
  OutputsUntilTheEnd();
  state.endTime = SecondsOfDay() + 10 * 60;  // as the sysop's force-off sets it
  ArmTimeWarning();
  EXPECT_EQ(state.warnMinutes, 5);
  EXPECT_EQ(OutputsUntilTheEnd(), kTwoMinutes + kOneMinute + kNoMinutes);
}

TEST_F(TimeWarningTest, ReArmingWithTimeStillLeftKeepsAHigherThreshold) {
  state.warnMinutes = 7;
  ArmTimeWarning();
  EXPECT_EQ(state.warnMinutes, 7);
  EXPECT_EQ(state.warnArmed, kFlagOn);
}

TEST_F(TimeWarningTest, ALateFirstOutputWarnsOnceWithWhatIsLeft) {
  ArmTimeWarning();
  // Thirty seconds before the end the warning says 0 minutes; having been given, it does not
  // follow the second line.
  host->clock.seconds = static_cast<std::int64_t>(state.endTime) - 30;
  state.ioText = "X";
  SendLine();
  SendLine();
  EXPECT_EQ(Sent(), "X\r\n" + kNoMinutes + "X\r\n");
}

TEST_F(TimeWarningTest, ALocalCallIsWarnedOnTheScreenWithoutTheBell) {
  MakeLocal();
  ArmTimeWarning();
  // 150 seconds are two and a half minutes, announced as 2.
  host->clock.seconds = static_cast<std::int64_t>(state.endTime) - 150;
  state.ioText = "X";
  SendLine();
  EXPECT_EQ(Row(1), "X");
  EXPECT_EQ(Row(2), "** YOU HAVE 2 MINUTES REMAINING!! **");
  EXPECT_EQ(host->screen.Bells(), 0);
}

TEST_F(TimeWarningTest, WarningsCountOnPastMidnight) {
  // Starting again moves the end to 00:08:00 the next day, so all three warnings fall after
  // midnight.
  host->clock.Set(23, 58, 0);
  StartCallClock();
  ArmTimeWarning();
  EXPECT_EQ(OutputsUntilTheEnd(), kTwoMinutes + kOneMinute + kNoMinutes);
}

}  // namespace
}  // namespace tunx::testing

/*
 * Checks the path from an open text such as "COM1: 2400,E,7,1" to a serial mode: ParseOpenText
 * yields the port and rate, and ApplyLineSettings writes the result into a termios. That structure
 * lives in memory, so no device is opened. NearestStandardSpeed is tested apart, for rates that
 * have no constant of their own.
 */
#include "platform/line/line_settings.h"

#include <gtest/gtest.h>

namespace tunx::testing {
namespace {

struct ModeCase {
  const char* openText;
  speed_t speed;
  tcflag_t parity;
  tcflag_t size;
};

// What a real UART is asked for; a pseudo-terminal would not show parity or data bits.
TEST(ApplyLineSettings, AsksForTheParityAndDataBitsOfTheOpenText) {
  const ModeCase cases[] = {
      {"COM1: 2400,E,7,1,CS,DS,CD", B2400, PARENB, CS7},
      {"COM1: 19200,N,8,1,CS,DS,CD", B19200, 0, CS8},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.openText);
    const ParsedOpenText parsed = ParseOpenText(c.openText);
    ASSERT_EQ(parsed.fault, OpenTextFault::kNone);
    EXPECT_EQ(parsed.settings.port, "COM1");
    termios mode{};
    // The mode starts with bits the open texts do not ask for, so a setting merely left alone
    // fails the test. For E, PARODD must go and PARENB must come.
    mode.c_cflag = PARODD | CSTOPB | CRTSCTS | HUPCL | CS5;
    ApplyLineSettings(mode, parsed.settings);
    EXPECT_EQ(cfgetospeed(&mode), c.speed);
    EXPECT_EQ(mode.c_cflag & (PARENB | PARODD), c.parity);
    EXPECT_EQ(mode.c_cflag & CSIZE, c.size);
    EXPECT_EQ(mode.c_cflag & (CSTOPB | CRTSCTS | HUPCL), 0u);
  }
}

struct RateCase {
  const char* openText;
  unsigned rate;
};

// Odd speed fields are no fault: one without leading digits gives 0, and 99999999999 is held to
// 100,000,000.
TEST(ParseOpenText, TheSpeedIsTheNumberItsFieldStartsWith) {
  const RateCase cases[] = {
      {"COM1:2400,N,8,1", 2400},           {"COM1: 33600,N,8,1", 33600},
      {"COM1: 2400 BAUD,N,8,1", 2400},     {"COM1:14400BPS ,E,7,1", 14400},
      {"COM1: FAST,N,8,1", 0},             {"COM1:,N,8,1", 0},
      {"COM1: 99999999999,N,8,1", 100'000'000},
  };
  for (const RateCase& c : cases) {
    SCOPED_TRACE(c.openText);
    const ParsedOpenText parsed = ParseOpenText(c.openText);
    EXPECT_EQ(parsed.fault, OpenTextFault::kNone);
    EXPECT_EQ(parsed.settings.rate, c.rate);
  }
}

struct NearestCase {
  unsigned rate;
  speed_t speed;
};

// 14400 lies 4800 from both 9600 and 19200, so it takes the higher. The rate 10 is nearer to 0
// than to 50 but still gives B50, since B0 would mean hang up.
TEST(NearestStandardSpeed, TakesTheNearestAndTheHigherOfTwoAsNear) {
  const NearestCase cases[] = {
      {2400, B2400},     {14400, B19200}, {28800, B38400},    {31200, B38400},
      {33600, B38400},   {7200, B9600},   {1, B50},           {10, B50},
      {100'000'000, B4000000},
  };
  for (const NearestCase& c : cases) {
    EXPECT_EQ(NearestStandardSpeed(c.rate), c.speed) << c.rate;
    EXPECT_EQ(StandardSpeed(c.rate).has_value(), c.rate == 2400) << c.rate;
  }
}

TEST(ApplyLineSettings, KeepsTheSpeedWhenTheOpenTextNamesNone) {
  termios mode{};
  cfsetspeed(&mode, B1200);
  ApplyLineSettings(mode, ParseOpenText("COM1: FAST,N,8,1").settings);
  EXPECT_EQ(cfgetospeed(&mode), B1200);
  EXPECT_EQ(cfgetispeed(&mode), B1200);
}

}  // namespace
}  // namespace tunx::testing

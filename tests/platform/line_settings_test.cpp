#include "platform/line_settings.h"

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
    mode.c_cflag = PARODD | CSTOPB | CRTSCTS | HUPCL | CS5;
    ApplyLineSettings(mode, parsed.settings);
    EXPECT_EQ(cfgetospeed(&mode), c.speed);
    EXPECT_EQ(mode.c_cflag & (PARENB | PARODD), c.parity);
    EXPECT_EQ(mode.c_cflag & CSIZE, c.size);
    EXPECT_EQ(mode.c_cflag & (CSTOPB | CRTSCTS | HUPCL), 0u);
  }
}

}  // namespace
}  // namespace tunx::testing

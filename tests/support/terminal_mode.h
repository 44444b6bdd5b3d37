#pragma once

#include <gtest/gtest.h>
#include <termios.h>

// For the tests that a terminal is given back as it was.
namespace tunx::support {

// Expects every setting of `actual` to be that of `expected`: the four sets of flags, the
// speeds and the control characters.
inline void ExpectSameMode(const termios& actual, const termios& expected) {
  EXPECT_EQ(actual.c_iflag, expected.c_iflag);
  EXPECT_EQ(actual.c_oflag, expected.c_oflag);
  EXPECT_EQ(actual.c_cflag, expected.c_cflag);
  EXPECT_EQ(actual.c_lflag, expected.c_lflag);
  EXPECT_EQ(cfgetispeed(&actual), cfgetispeed(&expected));
  EXPECT_EQ(cfgetospeed(&actual), cfgetospeed(&expected));
  for (int i = 0; i < NCCS; ++i) EXPECT_EQ(actual.c_cc[i], expected.c_cc[i]) << "c_cc " << i;
}

}  // namespace tunx::support

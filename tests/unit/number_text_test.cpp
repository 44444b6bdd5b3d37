/*
 * Checks the conversions between text and single-precision numbers in both directions. NumberValue
 * reads the number a text starts with, StartsWithNumber tells a written 0 from a text without a
 * number, and NumberText writes a number for display. The fixture installs a handler that collects
 * error codes, so the reading tests can also check when overflow is reported and when nothing is.
 */
#include "startup/number_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/error_report.h"

namespace tunx::testing {
namespace {

// Shared at file level because the handler gets only the code and has no other place to put it.
std::vector<int> reported;
void RecordError(int code) { reported.push_back(code); }

class NumberValueTest : public ::testing::Test {
 protected:
  NumberValueTest() {
    reported.clear();
    SetErrorHandler(RecordError);
  }
  ~NumberValueTest() override { SetErrorHandler(nullptr); }
};

struct ValueCase {
  const char* text;
  float value;
};

TEST_F(NumberValueTest, ReadsTheNumberTheTextStartsWith) {
  // Blanks, tabs and line feeds are skipped even between digits, so "1 2" is 12. Reading stops at
  // the first character that cannot continue the number, and an exponent without digits is
  // ignored: "1E+" is 1. D works like E, so "25D-1" is 2.5. A value too small for a float, such as
  // 1E-60, becomes 0 without a report.
  const ValueCase cases[] = {
      {"19200 BAUD", 19200},
      {"1 2", 12},
      {"LOCAL", 0},
      {"", 0},
      {"  300", 300},
      {"\t4\n5", 45},
      {"-2", -2},
      {"+7", 7},
      {"- 5", -5},
      {"2.5", 2.5f},
      {".5", 0.5f},
      {"-.25", -0.25f},
      {"1.", 1},
      {".", 0},
      {"-", 0},
      {"--5", 0},
      {"1E3", 1000},
      {"1e3", 1000},
      {"25D-1", 2.5f},
      {"2.5E+2", 250},
      {"1E", 1},
      {"1E+", 1},
      {"E5", 0},
      {"3,4", 3},
      {"2/C=300", 2},
      {"007", 7},
      {"0.000", 0},
      {"1E-60", 0},
      {"123456789", 123456789.0f},
      {"3.4E38", 3.4E38f},
  };
  for (const ValueCase& c : cases) EXPECT_EQ(NumberValue(c.text), c.value) << '"' << c.text << '"';
  EXPECT_TRUE(reported.empty());
}

// What the sysop is told is no number: text that gives 0 for want of one, not a 0 written.
TEST(StartsWithNumber, OnlyWhereNumberValueFindsANumber) {
  for (const char* text : {"0", "0.000", "007", "- 5", "\t4\n5", ".5", "-.25", "+7", "12abc"}) {
    EXPECT_TRUE(StartsWithNumber(text)) << '"' << text << '"';
  }
  // A sign or a point alone is not enough; there must be a digit.
  for (const char* text : {"", "LOCAL", ".", "-", "--5", "E5", "+.", "SIXTY"}) {
    EXPECT_FALSE(StartsWithNumber(text)) << '"' << text << '"';
  }
}

TEST_F(NumberValueTest, LongDigitRunsKeepTheirMagnitude) {
  // Compared within a few units in the last place, not exactly as in the table above.
  EXPECT_FLOAT_EQ(NumberValue(std::string(30, '1')), 1.1111111e29f);
  EXPECT_FLOAT_EQ(NumberValue("0." + std::string(30, '0') + "5"), 5e-31f);
  EXPECT_TRUE(reported.empty());
}

TEST_F(NumberValueTest, BeyondSinglePrecisionReportsOverflowAndGivesZero) {
  // The largest float is about 3.4E38, so 4E38 is already too big, and fifty nines overflow
  // without an exponent. The list is cleared for each text to prove exactly one report apiece.
  const std::vector<std::string> texts = {"1E39", "-4E38", "1E99999999", std::string(50, '9')};
  for (const std::string& text : texts) {
    reported.clear();
    EXPECT_EQ(NumberValue(text), 0) << text;
    EXPECT_EQ(reported, std::vector<int>{ErrorCode::kOverflow}) << text;
  }
}

struct TextCase {
  float value;
  const char* text;
};

TEST(NumberText, WritesNumbersAsTheDoorShowsThem) {
  // A number that is not negative gets a blank where the minus would stand, and the zero before
  // the point is dropped. Up to seven digits are shown, so 12345678 rounds to 1.234568E+07. Small
  // values stay plain while seven decimals suffice: .0000012 fits, but 1.23E-06 would need eight.
  // Negative zero and negative NaN lose their sign.
  const TextCase cases[] = {
      {19200, " 19200"},
      {-5, "-5"},
      {0, " 0"},
      {-0.0f, " 0"},
      {0.5f, " .5"},
      {-0.25f, "-.25"},
      {1.0f / 3, " .3333333"},
      {2.0f / 3, " .6666667"},
      {2.5f, " 2.5"},
      {12, " 12"},
      {123.4567f, " 123.4567"},
      {9999999, " 9999999"},
      {1E7, " 1E+07"},
      {12345678, " 1.234568E+07"},
      {-1E10, "-1E+10"},
      {1E-6f, " .000001"},
      {1.2E-6f, " .0000012"},
      {1.23E-6f, " 1.23E-06"},
      {1E-8f, " 1E-08"},
      {3.4E38f, " 3.4E+38"},
      {100, " 100"},
      {1000000, " 1000000"},
      {1.401298E-45f, " 1.401298E-45"},
      {std::numeric_limits<float>::infinity(), " INF"},
      {-std::numeric_limits<float>::infinity(), "-INF"},
      {std::numeric_limits<float>::quiet_NaN(), " NAN"},
      {-std::numeric_limits<float>::quiet_NaN(), " NAN"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace tunx::testing

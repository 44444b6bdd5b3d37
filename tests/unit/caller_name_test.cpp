/*
 * Checks how a caller's name is split into first and last name and how a name is put into
 * capitals. The split tests put a name in the door state, run SplitCallerName and compare the two
 * fields it leaves there. The capitals tests hand over a string that is changed in place, so they
 * need no door behind them.
 */
#include <string>

#include "fakes/door_test.h"
#include "startup/link_setup.h"

namespace tunx::testing {
namespace {

struct SplitCase {
  std::string callerName;
  std::string first;
  std::string last;
};

class SplitCallerNameTest : public DoorTest, public ::testing::WithParamInterface<SplitCase> {};

// The last name runs from the first blank to the next two blanks in a row, or to the end. "MARY
// ANN SMITH   " gives "ANN SMITH", but "MARY ANN  SMITH   " stops early and gives "ANN".
TEST_P(SplitCallerNameTest, FirstNameToTheBlankLastNameToTheDoubleBlank) {
  state.callerName = GetParam().callerName;
  SplitCallerName();
  EXPECT_EQ(state.callerFirstName, GetParam().first);
  EXPECT_EQ(state.callerLastName, GetParam().last);
}

// The last case is 250 + 1 + 249 = 500 characters long, and neither part may be cut.
INSTANTIATE_TEST_SUITE_P(
    Names, SplitCallerNameTest,
    ::testing::Values(SplitCase{"JOHN DOE   ", "JOHN", "DOE"}, SplitCase{"SYSOP   ", "SYSOP", ""},
                      SplitCase{"Sysop Smith", "Sysop", "Smith"}, SplitCase{"MARY ANN  SMITH   ", "MARY", "ANN"},
                      SplitCase{"MARY ANN SMITH   ", "MARY", "ANN SMITH"},
                      SplitCase{"o'brien-smith x   ", "o'brien-smith", "x"},
                      SplitCase{std::string(250, 'A') + " " + std::string(249, 'B'), std::string(250, 'A'),
                                std::string(249, 'B')}));

using CallerNameTest = DoorTest;

TEST_F(CallerNameTest, ANameWithoutABlankIsReported) {
  state.callerName = "NOBLANK";
  try {
    SplitCallerName();
    // Reached when the split returns normally, which would otherwise let the test pass unnoticed.
    ADD_FAILURE() << "no failure reported";
  } catch (const UntrappedError& error) {
    EXPECT_EQ(error.code, ErrorCode::kIllegalFunctionCall);
  }
}

struct CapitaliseCase {
  std::string name;
  std::string capitalised;
};

class CapitaliseNameTest : public ::testing::TestWithParam<CapitaliseCase> {};

TEST_P(CapitaliseNameTest, EveryWordStartsWithACapital) {
  // A copy, because the parameter is const and CapitaliseName writes to its argument.
  std::string name = GetParam().name;
  CapitaliseName(name);
  EXPECT_EQ(name, GetParam().capitalised);
}

// A digit ends a word as a hyphen does, so "r2d2" becomes "R2D2". Letters inside a word go to
// lower case: "mcDONALD" becomes "Mcdonald".
INSTANTIATE_TEST_SUITE_P(
    Names, CapitaliseNameTest,
    ::testing::Values(CapitaliseCase{"JOHN", "John"}, CapitaliseCase{"o'brien-smith", "O'Brien-Smith"},
                      CapitaliseCase{"x", "X"}, CapitaliseCase{"", ""}, CapitaliseCase{"mcDONALD", "Mcdonald"},
                      CapitaliseCase{"r2d2 unit", "R2D2 Unit"},
                      // Bytes of the local code page above 122 end a word and stay as they are.
                      CapitaliseCase{"andr\x82sen \x90VA", "Andr\x82Sen \x90Va"},
                      // The characters between Z and a are not letters.
                      CapitaliseCase{"a`b[c", "A`B[C"}));

}  // namespace
}  // namespace tunx::testing

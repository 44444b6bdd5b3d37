/*
 * Checks how the door reads a drop file in the PCBOARD.SYS form, where a field is known by its
 * line number. SysFile makes a complete file from a few default lines, and a test replaces the
 * lines it is about. Call runs the start with that file, and the state, the text used to open the
 * line and the bytes sent show what was understood. Longer DOOR.SYS files go through the same
 * reading, and shorter ones are refused.
 */
#include <map>
#include <string>

#include "startup/drop_file.h"
#include "unit/drop_file_test.h"

namespace tunx::testing {
namespace {

// Lines 21 to 31 carry nothing the door uses but must be there.
std::string SysFile(std::map<int, std::string> lines, int count = 31) {
  // insert leaves keys alone that are already there, so a line given by the test wins over the
  // default with the same number.
  lines.insert({{1, "COM1"}, {2, "2400"}, {3, "8"}, {10, "JOHN DOE"}, {20, "GR"}});
  return DropLines(lines, count);
}

class SysDropFileTest : public DropFileTest {
 protected:
  // Hides the base class's Call, so a test that needs another file name must write
  // DropFileTest::Call.
  std::optional<ExitStatus> Call(const std::string& file) { return DropFileTest::Call("PCBOARD.SYS", file); }
};

TEST_F(SysDropFileTest, ThirtyOneLinesAreReadAndTheCallGoesOn) {
  EXPECT_EQ(Call(SysFile({})), ExitStatus::kReturnedToBbs);
  EXPECT_EQ(state.connectSpeed, "2400");
  EXPECT_EQ(state.eightBitLine, kEightBitLine);
  // The name gets three blanks appended, as in every other expected name of these tests.
  EXPECT_EQ(state.callerName, "JOHN DOE   ");
  EXPECT_EQ(state.graphicsMode, kGraphicsColor);
  EXPECT_TRUE(state.snoopOn);
  EXPECT_EQ(host->line.openText, "COM1:2400,N,8,1,CS,DS,CD");
  EXPECT_FALSE(host->files.IsOpen(DropFile()));
}

// The 52-line DOOR.SYS a current BBS package wrote for a new caller; its first 31 lines are
// those of the .SYS file.
const char* const kFiftyTwoLineDoorSys[] = {
    "COM1:", "57600", "8", "1", "57600", "Y", "Y", "Y", "Y", "Jane Caller", "Testville",
    "123-456-7890", "123-456-7890", "NOPE", "100", "1", "12/23/26", "15360", "256", "GR", "25",
    "N", "1,2,3,4,5,6,7", "1", "01/01/99", "1", "Z", "0", "0", "0", "999999", "01/01/90",
    "X:\\MAIN\\", "X:\\GEN\\", "N/A", "fieldtest", "00:05", "Y", "Y", "Y", "7", "256", "07/07/90",
    "07:16", "07:16", "9999", "0", "0", "0", "None", "0", "0"};

TEST_F(SysDropFileTest, TheFiftyTwoLineDoorSysIsReadByItsFirstThirtyOneLines) {
  std::map<int, std::string> lines;
  // The key is worked out before the insertion, so the empty map gives 1 and the last line gets
  // 52.
  for (const char* line : kFiftyTwoLineDoorSys) lines.emplace(static_cast<int>(lines.size()) + 1, line);
  ASSERT_EQ(lines.size(), 52u);
  EXPECT_EQ(DropFileTest::Call("DOOR.SYS", DropLines(lines, 52)), ExitStatus::kReturnedToBbs);
  ExpectFields({"Jane Caller   ", "57600", kGraphicsColor, kEightBitLine});
  EXPECT_EQ(state.callerFirstName, "Jane");
  EXPECT_EQ(state.callerLastName, "Caller");
}

TEST_F(SysDropFileTest, AShortFileIsReportedOnTheLocalScreenOnly) {
  EXPECT_EQ(Call(SysFile({}, 30)), ExitStatus::kError);
  ExpectStartupReport("ERROR WITH PCBoard.SYS FILE: PCBOARD.SYS");
}

struct NameCase {
  std::string line10;
  std::string callerName;
};

class SysNameTest : public SysDropFileTest, public ::testing::WithParamInterface<NameCase> {};

// Only the spelling "Sysop" is changed to capitals. "sysop" stays as written, and a longer name
// that merely begins with the word is kept whole.
TEST_P(SysNameTest, OnlySysopExactlyBecomesSysop) {
  Call(SysFile({{10, GetParam().line10}}));
  EXPECT_EQ(state.callerName, GetParam().callerName);
}

INSTANTIATE_TEST_SUITE_P(Line10, SysNameTest,
                         ::testing::Values(NameCase{"Sysop", "SYSOP   "}, NameCase{"SYSOP", "SYSOP   "},
                                           NameCase{"sysop", "sysop   "},
                                           NameCase{"Sysop Jones", "Sysop Jones   "}));

struct GraphicsCase {
  std::string line20;
  float graphicsMode;
};

class SysGraphicsTest : public SysDropFileTest, public ::testing::WithParamInterface<GraphicsCase> {};

// Only the first two characters count, and they must be capitals: GRX means colour, gr does not.
TEST_P(SysGraphicsTest, ColourWhenTheLineStartsWithGr) {
  Call(SysFile({{20, GetParam().line20}}));
  // An empty answer to the colour question keeps what the drop file said.
  EXPECT_EQ(state.graphicsMode, GetParam().graphicsMode);
}

INSTANTIATE_TEST_SUITE_P(Line20, SysGraphicsTest,
                         ::testing::Values(GraphicsCase{"GR", kGraphicsColor}, GraphicsCase{"GRAPHICS", kGraphicsColor}, GraphicsCase{"GRX", kGraphicsColor},
                                           GraphicsCase{"NG", kGraphicsPlain}, GraphicsCase{"gr", kGraphicsPlain}, GraphicsCase{"", kGraphicsPlain}));

TEST_F(SysDropFileTest, SevenDataBitsOpenWithEvenParityAndSkipTheColourQuestion) {
  Call(SysFile({{3, "7"}, {20, "NG"}}));
  EXPECT_EQ(state.eightBitLine, kSevenBitLine);
  EXPECT_EQ(host->line.openText, "COM1:2400,E,7,1,CS,DS,CD");
  EXPECT_EQ(host->line.sent.find("Use COLOR"), std::string::npos);
}

TEST_F(SysDropFileTest, SpeedZeroIsALocalCall) {
  EXPECT_EQ(Call(SysFile({{2, "0"}})), ExitStatus::kReturnedToBbs);
  EXPECT_TRUE(state.localMode);
  EXPECT_EQ(host->line.opens, 0);
}

}  // namespace
}  // namespace tunx::testing

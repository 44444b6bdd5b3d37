#include <map>
#include <string>

#include "startup/drop_file_dispatch.h"
#include "unit/whole_call_test.h"

namespace tunx::testing {
namespace {

// Lines 21 to 31 carry nothing the door uses but must be there.
std::string SysFile(const std::map<int, std::string>& lines, int count = 31) {
  std::map<int, std::string> all = {{1, "COM1"}, {2, "2400"}, {3, "8"}, {10, "JOHN DOE"}, {20, "GR"}};
  for (const auto& [number, text] : lines) all[number] = text;
  std::string file;
  for (int n = 1; n <= count; ++n) file += (all.contains(n) ? all[n] : "line " + std::to_string(n)) + "\r\n";
  return file;
}

class SysDropFileTest : public WholeCallTest {
 protected:
  // Through the title and the menu back to the BBS, whether or not colour is asked.
  std::optional<ExitStatus> Call(const std::string& file) {
    host->WriteFile("PCBOARD.SYS", file);
    host->keyboard.Type("\rq\r20\r");
    return EndStatus(DispatchDropFile);
  }
};

struct DispatchCase {
  std::string path;
  bool sysReader;
};

class DispatchTest : public WholeCallTest, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(DispatchTest, ChoosesTheReaderByTheExactSuffix) {
  state.dropFilePath = GetParam().path;
  state.startupStage = StartupStage::kConfiguration;
  EndStatus(DispatchDropFile);
  // No file exists, so the .SYS reader reports its own failure.
  EXPECT_EQ(ScreenShows("ERROR WITH PCBoard.SYS FILE: " + GetParam().path), GetParam().sysReader);
  EXPECT_EQ(ScreenShows("not supported yet"), !GetParam().sysReader);
  EXPECT_EQ(host->line.sent, "");
}

INSTANTIATE_TEST_SUITE_P(Suffixes, DispatchTest,
                         ::testing::Values(DispatchCase{"PCBOARD.SYS", true}, DispatchCase{"door.sys", true},
                                           DispatchCase{"DOOR.Sys", false}, DispatchCase{"CALLINFO.BBS", false},
                                           DispatchCase{"DORINFO1.def", false}, DispatchCase{"x", false}));

TEST_F(SysDropFileTest, ThirtyOneLinesAreReadAndTheCallGoesOn) {
  EXPECT_EQ(Call(SysFile({})), ExitStatus::kReturnedToBbs);
  EXPECT_EQ(state.connectSpeed, "2400");
  EXPECT_EQ(state.eightBitLine, -1);
  EXPECT_EQ(state.callerName, "JOHN DOE   ");
  EXPECT_EQ(state.graphicsMode, 2);
  EXPECT_TRUE(state.snoopOn);
  EXPECT_EQ(host->line.openText, "COM1:2400,N,8,1,CS,DS,CD");
  EXPECT_FALSE(host->files.IsOpen(DropFile()));
}

TEST_F(SysDropFileTest, AShortFileIsReportedOnTheLocalScreenOnly) {
  Call(SysFile({}, 30));
  EXPECT_TRUE(ScreenShows("ERROR WITH PCBoard.SYS FILE: PCBOARD.SYS"));
  EXPECT_EQ(host->line.opens, 0);
  EXPECT_EQ(host->line.sent, "");
  EXPECT_TRUE(DtrRaised());
  EXPECT_FALSE(host->FileExists("ERRORS.DOR"));
}

TEST_F(SysDropFileTest, AMissingFileIsReportedTheSameWay) {
  EndStatus(DispatchDropFile);
  EXPECT_TRUE(ScreenShows("ERROR WITH PCBoard.SYS FILE: PCBOARD.SYS"));
  EXPECT_EQ(host->line.sent, "");
}

struct NameCase {
  std::string line10;
  std::string callerName;
};

class SysNameTest : public SysDropFileTest, public ::testing::WithParamInterface<NameCase> {};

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

TEST_P(SysGraphicsTest, ColourWhenTheLineStartsWithGr) {
  Call(SysFile({{20, GetParam().line20}}));
  // An empty answer to the colour question keeps what the drop file said.
  EXPECT_EQ(state.graphicsMode, GetParam().graphicsMode);
}

INSTANTIATE_TEST_SUITE_P(Line20, SysGraphicsTest,
                         ::testing::Values(GraphicsCase{"GR", 2}, GraphicsCase{"GRAPHICS", 2}, GraphicsCase{"GRX", 2},
                                           GraphicsCase{"NG", 1}, GraphicsCase{"gr", 1}, GraphicsCase{"", 1}));

TEST_F(SysDropFileTest, SevenDataBitsOpenWithEvenParityAndSkipTheColourQuestion) {
  Call(SysFile({{3, "7"}, {20, "NG"}}));
  EXPECT_EQ(state.eightBitLine, 0);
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

/*
 * Checks which reader DispatchDropFile picks for a path, told apart by the report each one leaves
 * when its file is missing. Each case pairs a path with a report prefix, and the test appends the
 * path to it.
 */
#include "startup/drop_file.h"

#include <string>

#include "unit/drop_file_test.h"

namespace tunx::testing {
namespace {

struct DispatchCase {
  std::string path;
  std::string report;
};

class DispatchTest : public DropFileTest, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(DispatchTest, ChoosesTheReaderByTheExactSuffix) {
  state.dropFilePath = GetParam().path;
  // This stage has a report of its own, about the DEF file, so the expected text shows that the
  // reader chosen has moved the stage on.
  state.startupStage = StartupStage::kConfiguration;
  EXPECT_EQ(EndStatus(DispatchDropFile), ExitStatus::kError);
  // No file exists, so the reader chosen reports its own failure.
  ExpectStartupReport(GetParam().report + GetParam().path);
}

const std::string kSysReport = "ERROR WITH PCBoard.SYS FILE: ";
const std::string kCallInfoReport = "ERROR WITH WILDCAT'S CALLINFO.BBS FILE ";
const std::string kDorInfoReport = "ERRROR WITH DORINFOx.DEF FILE ";
const std::string kMessageReport = "ERRROR WITH RBBS's MESSAGE FILE ";

// Endings match in all capitals or all small letters; mixed case such as DOOR.Sys falls to the
// message reader. SYS alone is long enough to match, ys is not.
INSTANTIATE_TEST_SUITE_P(
    Suffixes, DispatchTest,
    ::testing::Values(DispatchCase{"PCBOARD.SYS", kSysReport}, DispatchCase{"door.sys", kSysReport},
                      DispatchCase{"CALLINFO.BBS", kCallInfoReport}, DispatchCase{"NODE2/callinfo.bbs", kCallInfoReport},
                      DispatchCase{"DORINFO1.DEF", kDorInfoReport}, DispatchCase{"dorinfo1.def", kDorInfoReport},
                      DispatchCase{"DOOR.Sys", kMessageReport}, DispatchCase{"DORINFO1.Def", kMessageReport},
                      DispatchCase{"CALLINFO.bBS", kMessageReport}, DispatchCase{"MESSAGES", kMessageReport},
                      DispatchCase{"SYS", kSysReport}, DispatchCase{"ys", kMessageReport}));

}  // namespace
}  // namespace tunx::testing

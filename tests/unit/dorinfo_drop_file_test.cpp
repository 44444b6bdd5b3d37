#include <map>
#include <string>

#include "startup/start_door.h"
#include "unit/drop_file_test.h"

namespace tunx::testing {
namespace {

// The lines the reader uses; every other one up to 12 is filler that must be there.
std::string DorInfo(std::map<int, std::string> lines, int count = 12) {
  lines.insert({{4, "COM1"}, {5, "19200 BAUD,N,8,1"}, {7, "JOHN"}, {8, "SMITH"}, {10, "2"}});
  return DropLines(lines, count);
}

struct DorInfoCase {
  const char* name;
  std::map<int, std::string> lines;
  const char* commandTail;
  ReaderFields fields;
};

void PrintTo(const DorInfoCase& c, std::ostream* out) { *out << c.name; }

const DorInfoCase kDorInfoCases[] = {
    {"RemoteCaller", {}, "", {"JOHN SMITH", " 19200", 2, -1}},
    {"EvenParity", {{5, "19200 BAUD,E,7,1"}}, "", {"JOHN SMITH", " 19200", 2, 0}},
    {"LowerCaseEIsNotParity", {{5, "19200 baud,e,7,1"}}, "", {"JOHN SMITH", " 19200", 2, -1}},
    {"PortZeroIsLocalWithEightBits", {{4, "COM0"}, {5, "2400 BAUD,E,7,1"}}, "", {"JOHN SMITH", " 0", 2, -1}},
    {"EmptyPortIsLocal", {{4, ""}}, "", {"JOHN SMITH", " 0", 2, -1}},
    {"LowerCasePortZeroIsARealPort", {{4, "com0"}}, "", {"JOHN SMITH", " 19200", 2, -1}},
    {"SpeedNotANumberIsLocal", {{5, "LOCAL"}}, "", {"JOHN SMITH", " 0", 2, -1}},
    {"GraphicsOneWithoutANode", {{10, "1"}}, "", {"JOHN SMITH", " 19200", 2, -1}},
    {"GraphicsOneWithNodeOne", {{10, "1"}}, "1", {"JOHN SMITH", " 19200", 1, -1}},
    {"GraphicsOneWithNodeZero", {{10, "1"}}, "0", {"JOHN SMITH", " 19200", 2, -1}},
    {"GraphicsTwoWithANode", {{10, "2"}}, "3", {"JOHN SMITH", " 19200", 2, -1}},
    {"GraphicsZero", {{10, "0"}}, "", {"JOHN SMITH", " 19200", 1, -1}},
    {"SysopNotReplaced", {{7, "Sysop"}, {8, "Jones"}}, "", {"Sysop Jones", " 19200", 2, -1}},
};

class DorInfoTest : public DropFileTest, public ::testing::WithParamInterface<DorInfoCase> {};

TEST_P(DorInfoTest, SetsTheFieldsAndOpensTheLine) {
  ParseCommandLine(GetParam().commandTail);
  EXPECT_EQ(Call("DORINFO1.DEF", DorInfo(GetParam().lines)), ExitStatus::kReturnedToBbs);
  ExpectFields(GetParam().fields);
}

INSTANTIATE_TEST_SUITE_P(Lines, DorInfoTest, ::testing::ValuesIn(kDorInfoCases),
                         [](const auto& info) { return std::string(info.param.name); });

using DorInfoFileTest = DropFileTest;

TEST_F(DorInfoFileTest, TheNamesAreJoinedSplitAndCapitalised) {
  Call("DORINFO1.DEF", DorInfo({}));
  EXPECT_EQ(state.callerFirstName, "John");
  EXPECT_EQ(state.callerLastName, "Smith");
}

TEST_F(DorInfoFileTest, FirstNameSysopIsTheSysop) {
  Call("DORINFO1.DEF", DorInfo({{7, "SYSOP"}, {8, ""}}));
  EXPECT_EQ(state.callerFirstName, "Pat");
  EXPECT_EQ(state.callerLastName, "Keeper");
}

TEST_F(DorInfoFileTest, AForcedSpeedReplacesTheCallersOwn) {
  ParseCommandLine("1 /C=38400");
  Call("DORINFO1.DEF", DorInfo({{5, "2400 BAUD,N,8,1"}}));
  EXPECT_EQ(host->line.openText, "COM1: 38400,N,8,1,CS,DS,CD");
}

TEST_F(DorInfoFileTest, AFileOfElevenLinesIsReported) {
  EXPECT_EQ(Call("DORINFO1.DEF", DorInfo({}, 11)), ExitStatus::kError);
  ExpectStartupReport("ERRROR WITH DORINFOx.DEF FILE DORINFO1.DEF");
}

}  // namespace
}  // namespace tunx::testing

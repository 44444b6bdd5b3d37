/*
 * Plays whole calls from made-up DORINFO1.DEF files and checks what the reader takes from them.
 * DorInfo fills in the standard lines, Call writes the file and runs the door on it, and
 * ExpectFields compares name, speed, graphics and parity with the line that was opened. The
 * command tail has to be parsed before Call, because its node number and forced speed change the
 * result.
 */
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
    {"RemoteCaller", {}, "", {"JOHN SMITH", " 19200", kGraphicsColor, kEightBitLine}},
    {"EvenParity", {{5, "19200 BAUD,E,7,1"}}, "", {"JOHN SMITH", " 19200", kGraphicsColor, kSevenBitLine}},
    {"LowerCaseEIsNotParity", {{5, "19200 baud,e,7,1"}}, "",
      {"JOHN SMITH", " 19200", kGraphicsColor, kEightBitLine}},
    {"PortZeroIsLocalWithEightBits", {{4, "COM0"}, {5, "2400 BAUD,E,7,1"}}, "",
      {"JOHN SMITH", " 0", kGraphicsColor, kEightBitLine}},
    {"EmptyPortIsLocal", {{4, ""}}, "", {"JOHN SMITH", " 0", kGraphicsColor, kEightBitLine}},
    {"LowerCasePortZeroIsARealPort", {{4, "com0"}}, "",
      {"JOHN SMITH", " 19200", kGraphicsColor, kEightBitLine}},
    {"SpeedNotANumberIsLocal", {{5, "LOCAL"}}, "", {"JOHN SMITH", " 0", kGraphicsColor, kEightBitLine}},
    {"GraphicsOneWithoutANode", {{10, "1"}}, "", {"JOHN SMITH", " 19200", kGraphicsColor, kEightBitLine}},
    {"GraphicsOneWithNodeOne", {{10, "1"}}, "1", {"JOHN SMITH", " 19200", kGraphicsPlain, kEightBitLine}},
    {"GraphicsOneWithNodeZero", {{10, "1"}}, "0", {"JOHN SMITH", " 19200", kGraphicsColor, kEightBitLine}},
    {"GraphicsTwoWithANode", {{10, "2"}}, "3", {"JOHN SMITH", " 19200", kGraphicsColor, kEightBitLine}},
    {"GraphicsZero", {{10, "0"}}, "", {"JOHN SMITH", " 19200", kGraphicsPlain, kEightBitLine}},
    {"SysopNotReplaced", {{7, "Sysop"}, {8, "Jones"}}, "",
      {"Sysop Jones", " 19200", kGraphicsColor, kEightBitLine}},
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

// Pat Keeper is not in the drop file, so the name must be replaced from elsewhere.
// SysopNotReplaced checks callerName, not these two fields.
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

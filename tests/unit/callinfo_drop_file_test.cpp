/*
 * Runs calls from a CALLINFO.BBS drop file and checks what the door takes from it. CallInfo fills
 * in the lines of an ordinary remote colour caller, and a case gives just the lines that differ,
 * with the fields it expects. Further tests cover the colour question, the sysop at the BBS
 * keyboard and a file that is too short.
 */
#include <map>
#include <string>

#include "unit/drop_file_test.h"

namespace tunx::testing {
namespace {

// The lines the reader uses; every other one up to 31 is filler that must be there.
std::string CallInfo(std::map<int, std::string> lines, int count = 31) {
  lines.insert({{1, "JOHN SMITH"}, {6, "COLOR"}, {27, "8"}, {28, "REMOTE"}, {31, "2400"}});
  return DropLines(lines, count);
}

// The lines are keyed by their number in the file, counted from 1.
struct CallInfoCase {
  const char* name;
  std::map<int, std::string> lines;
  ReaderFields fields;
};

// GoogleTest finds this by its name and prints the case's name in a failure instead of the raw
// bytes of the struct.
void PrintTo(const CallInfoCase& c, std::ostream* out) { *out << c.name; }

const CallInfoCase kCallInfoCases[] = {
    {"RemoteColourCaller", {}, {"JOHN SMITH   ", "2400", kGraphicsColor, kEightBitLine}},
    {"Mono", {{6, "MONO"}}, {"JOHN SMITH   ", "2400", kGraphicsPlain, kEightBitLine}},
    {"LowerCaseColorIsNotColour", {{6, "color"}}, {"JOHN SMITH   ", "2400", kGraphicsPlain, kEightBitLine}},
    {"EmptyColourLine", {{6, ""}}, {"JOHN SMITH   ", "2400", kGraphicsPlain, kEightBitLine}},
    {"SevenBitsTurnColourOff", {{27, "7"}}, {"JOHN SMITH   ", "2400", kGraphicsPlain, kSevenBitLine}},
    {"SevenBitsOnAMonoCaller", {{6, "MONO"}, {27, "7"}},
      {"JOHN SMITH   ", "2400", kGraphicsPlain, kSevenBitLine}},
    {"DataBitsNotANumber", {{27, "SEVEN"}}, {"JOHN SMITH   ", "2400", kGraphicsColor, kEightBitLine}},
    {"LocalMarkerReplacesTheSpeed", {{28, "LOCAL"}, {31, "19200"}},
      {"JOHN SMITH   ", "LOCAL", kGraphicsColor, kEightBitLine}},
    {"RemoteMarkerKeepsTheSpeed", {{28, "REMOTE"}, {31, "19200"}},
      {"JOHN SMITH   ", "19200", kGraphicsColor, kEightBitLine}},
    {"LowerCaseLocalIsNoMarker", {{28, "local"}, {31, "19200"}},
      {"JOHN SMITH   ", "19200", kGraphicsColor, kEightBitLine}},
    {"SpeedNotANumberIsLocal", {{31, "FAST"}}, {"JOHN SMITH   ", "FAST", kGraphicsColor, kEightBitLine}},
    {"SysopAloneIsTheSysop", {{1, "Sysop"}}, {"SYSOP   ", "2400", kGraphicsColor, kEightBitLine}},
    {"MixedCaseNameKept", {{1, "John Smith"}}, {"John Smith   ", "2400", kGraphicsColor, kEightBitLine}},
};

class CallInfoTest : public DropFileTest, public ::testing::WithParamInterface<CallInfoCase> {};

TEST_P(CallInfoTest, SetsTheFieldsAndOpensTheLine) {
  EXPECT_EQ(Call("CALLINFO.BBS", CallInfo(GetParam().lines)), ExitStatus::kReturnedToBbs);
  ExpectFields(GetParam().fields);
}

// The case name becomes part of the test name, so it may hold just letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Lines, CallInfoTest, ::testing::ValuesIn(kCallInfoCases),
                         [](const auto& info) { return std::string(info.param.name); });

using CallInfoFileTest = DropFileTest;

TEST_F(CallInfoFileTest, ASevenBitCallerIsNotAskedAboutColour) {
  Call("CALLINFO.BBS", CallInfo({{27, "7"}}));
  EXPECT_EQ(host->line.sent.find("Use COLOR"), std::string::npos);
  EXPECT_EQ(state.colorOn, kFlagOff);
}

TEST_F(CallInfoFileTest, TheSysopAtTheBbsKeyboardIsLocalUnderTheSysopsName) {
  // No carrier bit, as at a keyboard with no caller on the modem.
  host->uart.registers[kStatusPort] = 0;
  EXPECT_EQ(Call("CALLINFO.BBS", CallInfo({{1, "Sysop"}, {28, "LOCAL"}})), ExitStatus::kReturnedToBbs);
  EXPECT_TRUE(state.localMode);
  EXPECT_EQ(state.callerFirstName, "Pat");
  EXPECT_EQ(state.callerLastName, "Keeper");
}

TEST_F(CallInfoFileTest, AFileOfThirtyLinesIsReported) {
  EXPECT_EQ(Call("CALLINFO.BBS", CallInfo({}, 30)), ExitStatus::kError);
  ExpectStartupReport("ERROR WITH WILDCAT'S CALLINFO.BBS FILE CALLINFO.BBS");
}

}  // namespace
}  // namespace tunx::testing

#include <string>
#include <vector>

#include "e2e/door_call_fixture.h"

namespace tunx::e2e {
namespace {

struct StdioCase {
  const char* name;
  CallerLine line;
};

const StdioCase kStdioCases[] = {
    {"Terminal", CallerLine::kStdioPty},
    {"Pipes", CallerLine::kStdioPipes},
};

void PrintTo(const StdioCase& c, std::ostream* out) { *out << c.name; }

class StdioCall : public DoorCallTest, public ::testing::WithParamInterface<StdioCase> {};

// Standard output is the caller's line: a whole visit puts the caller's bytes there and
// nothing else, before, between or after them.
TEST_P(StdioCall, StandardOutputCarriesOnlyTheCallersBytes) {
  def.comPort = "STDIO";
  const std::vector<std::string> lines = NumberedLines("TUNX2", 21);
  folder.WriteLines("TUNX2.TXT", lines);
  Start(GetParam().line);
  CallerBytes expected(true);
  ASSERT_NO_FATAL_FAILURE(ReachMenu(expected));
  ASSERT_NO_FATAL_FAILURE(ExpectPage("2\r", lines, 0, 20, expected));
  ASSERT_NO_FATAL_FAILURE(ExpectPage("c\r", lines, 20, 1, expected));
  ASSERT_NO_FATAL_FAILURE(ExpectMenuAfter("c\r", expected));
  ReturnToBbs(expected, def.bbsName);
  // Standard error is a pipe to the BBS's log, which gets no copy of the screen.
  EXPECT_EQ(door->ErrorOutput(), "") << door->Report();
}

// Started by hand from a terminal with the caller redirected, the door leaves the last
// screen on standard error for the sysop to read; nothing else goes there.
TEST_P(StdioCall, ASysopsTerminalOnStandardErrorGetsTheLastScreen) {
  def.comPort = "STDIO";
  folder.WriteDoorDef(def);
  folder.WriteSysDropFile(sys);
  DoorLaunch launch;
  launch.line = GetParam().line;
  launch.errorsToTerminal = true;
  Launch(launch);
  CallerBytes expected(true);
  ASSERT_NO_FATAL_FAILURE(ReachMenu(expected));
  ReturnToBbs(expected, def.bbsName);
  const std::string& left = door->ErrorOutput();
  EXPECT_NE(left.find("Returning to " + def.bbsName), std::string::npos) << door->Report();
  EXPECT_NE(left.find("[F8] ForceOff"), std::string::npos) << "with the status line";
  EXPECT_EQ(left.find('\x1b'), std::string::npos) << "plain text, no screen drawing";
}

INSTANTIATE_TEST_SUITE_P(Lines, StdioCall, ::testing::ValuesIn(kStdioCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tunx::e2e

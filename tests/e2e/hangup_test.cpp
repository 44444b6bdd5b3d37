#include <string>

#include "e2e/door_call_fixture.h"

namespace tunx::e2e {
namespace {

constexpr int kCarrierLost = 1;
constexpr Millis kHangUpEnd{1000};

enum class Moment { kAtTheMenu, kInTheMiddleOfAPage };

struct HangUpCase {
  const char* name;
  CallerLine line;
  Moment moment;
};

const HangUpCase kHangUpCases[] = {
    {"SerialLineAtTheMenu", CallerLine::kSerialPty, Moment::kAtTheMenu},
    {"SerialLineInAPage", CallerLine::kSerialPty, Moment::kInTheMiddleOfAPage},
    {"StdioTerminalAtTheMenu", CallerLine::kStdioPty, Moment::kAtTheMenu},
    {"StdioTerminalInAPage", CallerLine::kStdioPty, Moment::kInTheMiddleOfAPage},
    {"StdioPipesAtTheMenu", CallerLine::kStdioPipes, Moment::kAtTheMenu},
    {"StdioPipesInAPage", CallerLine::kStdioPipes, Moment::kInTheMiddleOfAPage},
    {"BbsSocketAtTheMenu", CallerLine::kSocket, Moment::kAtTheMenu},
    {"BbsSocketInAPage", CallerLine::kSocket, Moment::kInTheMiddleOfAPage},
    {"TelnetOnStdioInAPage", CallerLine::kStdioSocket, Moment::kInTheMiddleOfAPage},
};

void PrintTo(const HangUpCase& c, std::ostream* out) { *out << c.name; }

class HangUp : public DoorCallTest, public ::testing::WithParamInterface<HangUpCase> {};

TEST_P(HangUp, EndsTheDoorWithinASecondAsCarrierLost) {
  const HangUpCase& c = GetParam();
  // Four pages of long lines: far more than a pty, a pipe or a socket holds for a caller
  // that does not read.
  folder.WriteLines("TUNX1.TXT", NumberedLines("TUNX1", 83, 4000));
  if (c.line == CallerLine::kSocket) {
    StartOnBbsSocket();
  } else {
    if (c.line != CallerLine::kSerialPty) def.comPort = "STDIO";
    if (c.line == CallerLine::kStdioSocket) def.comPort = "TELNET";
    DoorLaunch launch;
    launch.line = c.line;
    launch.telnet = c.line == CallerLine::kStdioSocket;
    folder.WriteDoorDef(def);
    folder.WriteSysDropFile(sys);
    Launch(launch);
  }
  door->AwaitCallerText("(Q)UIT");
  door->Send("c\r");
  door->AwaitCallerText(" SELECT A NUMBER ->");
  if (c.moment == Moment::kInTheMiddleOfAPage) {
    door->Send("1;c;c;c\r");
    door->AwaitCallerText("TUNX1 line 3.");
    door->StopReading();
    // The door fills the line and then waits for room in it.
    ASSERT_FALSE(door->AwaitExit(Millis(300)).has_value()) << door->Report();
  }
  door->HangUp();
  const Clock::time_point hungUp = Clock::now();
  const std::optional<int> status = door->AwaitExit(kHangUpEnd);
  ASSERT_TRUE(status.has_value()) << "the door still runs a second after the hang-up\n"
                                  << door->Report();
  EXPECT_LE(Clock::now() - hungUp, kHangUpEnd);
  EXPECT_EQ(*status, kCarrierLost) << door->Report();
  EXPECT_FALSE(folder.Exists("ERRORS.DOR")) << folder.Read("ERRORS.DOR");
  if (door->HasConsole()) {
    EXPECT_TRUE(door->Console().Shows("(**CARRIER DROPPED**)")) << door->Report();
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, HangUp, ::testing::ValuesIn(kHangUpCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tunx::e2e

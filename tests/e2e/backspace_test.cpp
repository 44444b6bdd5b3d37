#include <string>
#include <string_view>
#include <vector>

#include "e2e/door_call_fixture.h"

// The Backspace key of Linux terminals, telnet and ssh clients sends character 127: it
// rubs out the last character, as character 8 does, at every prompt and in chat.
namespace tunx::e2e {
namespace {

constexpr std::string_view kF10 = "\x1b[21~";
constexpr std::string_view kErase = "\b \b";

struct LineCase {
  const char* name;
  // The caller's own telnet connection handed over by a BBS (the door speaks telnet on
  // it), or a serial line on a pseudo-terminal.
  bool telnet;
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

class Backspace127 : public DoorCallTest, public ::testing::WithParamInterface<LineCase> {
 protected:
  void StartCall() {
    if (!GetParam().telnet) {
      Start();
      return;
    }
    DoorLaunch launch;
    launch.telnet = true;
    StartOnBbsSocket(launch);
  }
};

TEST_P(Backspace127, ErasesAtTheMenuAtThePagePromptAndInChat) {
  const std::vector<std::string> lines = NumberedLines("TUNX10", 30);
  folder.WriteLines("TUNX10.TXT", lines);
  StartCall();
  CallerBytes expected(true);
  ASSERT_NO_FATAL_FAILURE(ReachMenu(expected));

  // "4, Backspace, 10, Enter" is the answer 10.
  door->Send("4\x7f" "10\r");
  expected.Typed("4").Raw(kErase).Typed("10\r");
  expected.Page(lines, 0, 20);
  expected.PagePrompt();
  ASSERT_NO_FATAL_FAILURE(ExpectReceived(expected));

  // "q, Backspace, c" continues: a q kept in the answer would quit.
  door->Send("q\x7f" "c\r");
  expected.Typed("q").Raw(kErase).Typed("c\r");
  expected.Page(lines, 20, 10);
  expected.PagePrompt();
  ASSERT_NO_FATAL_FAILURE(ExpectReceived(expected));
  ASSERT_NO_FATAL_FAILURE(ExpectMenuAfter("c\r", expected));

  door->Type(kF10);
  expected.Line().Line().Line("Yo!  This is " + def.sysopFirstName + ",");
  ASSERT_NO_FATAL_FAILURE(ExpectReceived(expected));
  door->Send("ab\x7f");
  expected.Raw("ab").Raw(kErase);
  ASSERT_NO_FATAL_FAILURE(ExpectReceived(expected));
  // The sysop sees the b rubbed out too.
  EXPECT_TRUE(door->AwaitConsole([](const TerminalScreen& screen) {
    for (int row = 1; row < 25; ++row) {
      if (screen.Text(row, 1, 17) == "Yo!  This is Hal,") return screen.Text(row + 1, 1, 2) == "a ";
    }
    return false;
  })) << door->Report();
  door->Send("\x1b");
  expected.Line().Line("Chat mode terminated").Line(" SELECT A NUMBER ->");
  ASSERT_NO_FATAL_FAILURE(ExpectReceived(expected));
  ReturnToBbs(expected, def.bbsName);
}

INSTANTIATE_TEST_SUITE_P(Lines, Backspace127,
                         ::testing::Values(LineCase{"OnAPty", false}, LineCase{"OnTelnet", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tunx::e2e

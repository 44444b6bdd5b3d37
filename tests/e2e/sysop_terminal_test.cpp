#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/door_call_fixture.h"
#include "support/pty_pair.h"
#include "support/terminal_mode.h"

// The door on a sysop's own Linux machine: terminals without a terminal description, a
// console mirroring ANSI text, reports of lines that will not open, and calls that nobody
// could answer.
namespace tunx::e2e {
namespace {

constexpr int kErrorStatus = 4;

struct TermCase {
  const char* name;
  const char* term;
};

void PrintTo(const TermCase& c, std::ostream* out) { *out << c.name; }

class UnusableTerminalType : public DoorCallTest, public ::testing::WithParamInterface<TermCase> {};

// The first row from the top that holds `text`, 0 when none does.
int RowOf(const TerminalScreen& screen, std::string_view text) {
  for (int row = 1; row <= 25; ++row) {
    if (screen.Row(row).find(text) != std::string::npos) return row;
  }
  return 0;
}

// A terminal type this machine has no description of, or one that cannot place the
// cursor, still gets the whole console, and a note of what stood in for it afterwards,
// below the last screen left in the terminal.
TEST_P(UnusableTerminalType, TheConsoleFallsBackAndAnswersKeys) {
  def.comPort = "COM0";
  folder.WriteDoorDef(def);
  folder.WriteSysDropFile(sys);
  DoorLaunch launch;
  launch.comVariable = "TUNX_COM0";
  launch.environment = {std::string("TERM=") + GetParam().term};
  Launch(launch);
  ASSERT_NO_THROW(door->AwaitConsoleText("The Tunexa Reader")) << door->Report();
  door->Type("c\r");
  ASSERT_NO_THROW(door->AwaitConsoleText(" SELECT A NUMBER ->")) << door->Report();
  door->Type("20\r");
  EXPECT_EQ(door->AwaitExit(), 0) << door->Report();
  const std::string note = std::string("tunx: TERM=") + GetParam().term +
                           " has no usable description here; the console used xterm-256color";
  door->PumpUntil([&] { return door->Console().Shows(note); }, kPatience);
  const TerminalScreen& screen = door->Console();
  EXPECT_TRUE(screen.Shows(note)) << door->Report();
  const int leftAt = RowOf(screen, "Returning to ");
  EXPECT_GT(leftAt, 0) << door->Report();
  EXPECT_GT(RowOf(screen, "tunx: TERM="), leftAt) << door->Report();
}

INSTANTIATE_TEST_SUITE_P(Types, UnusableTerminalType,
                         ::testing::Values(TermCase{"Missing", "no-such-terminal-here"},
                                           TermCase{"Dumb", "dumb"}),
                         [](const auto& info) { return std::string(info.param.name); });

using ConsoleMirror = DoorCallTest;

// A review with ANSI colour and the PC's arrow glyphs reads on the console as it does on
// the caller's ANSI terminal.
TEST_F(ConsoleMirror, ShowsAnsiTextAsTheCallersTerminalDoes) {
  folder.WriteLines("TUNX1.TXT", {"\x1b[1;31mRED\x1b[0m \x10PLAY\x11 \x1e\x1f", "PLAIN"});
  Start();
  CallerBytes expected(true);
  ASSERT_NO_FATAL_FAILURE(ReachMenu(expected));
  door->Send("1\r");
  ASSERT_NO_THROW(door->AwaitConsoleText("PLAIN")) << door->Report();
  const TerminalScreen& screen = door->Console();
  EXPECT_EQ(screen.Row(2), "RED \u25BAPLAY\u25C4 \u25B2\u25BC") << screen.Dump();
  EXPECT_FALSE(screen.Shows("[1;31m"));
  // TERM=xterm has eight colours: bright red is red in bold.
  EXPECT_EQ(screen.Foreground(2, 1), 1);
  EXPECT_TRUE(screen.Bold(2, 1));
  EXPECT_NE(screen.Foreground(2, 5), 1) << "the reset in the text ends the red";
}

struct OpenFailureCase {
  const char* name;
  bool locked;   // the test holds the line's lock; otherwise the device is missing
  bool console;  // started from a terminal; otherwise by a service, the report on stderr
};

void PrintTo(const OpenFailureCase& c, std::ostream* out) { *out << c.name; }

class LineThatWillNotOpen : public DoorCallTest,
                            public ::testing::WithParamInterface<OpenFailureCase> {};

TEST_P(LineThatWillNotOpen, TheReportIsFollowedByTheDeviceAndTheCause) {
  folder.WriteDoorDef(def);
  folder.WriteSysDropFile(sys);
  // Another door's line: a device of its own, locked as a door locks it.
  PtyPair other(25, 80);
  const int held = open(other.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  const std::string device = GetParam().locked ? other.SlavePath() : folder.PathOf("ttyS9");
  const std::string cause = GetParam().locked ? "in use by another program" : "no such device";
  DoorLaunch launch;
  if (!GetParam().console) launch.line = CallerLine::kStdioPipes;
  launch.environment = {"TUNX_COM1=" + device};
  Launch(launch);
  EXPECT_EQ(door->AwaitExit(), kErrorStatus) << door->Report();
  close(held);
  const std::string report = "ERRROR WITH RBBS's MESSAGE FILE PCBOARD.SYS";
  if (GetParam().console) {
    const TerminalScreen& screen = door->Console();
    EXPECT_TRUE(screen.Shows(report)) << door->Report();
    EXPECT_TRUE(screen.Shows(device + ": " + cause)) << door->Report();
  } else {
    EXPECT_EQ(door->ErrorOutput(), "tunx: " + report + "\ntunx: " + device + ": " + cause + "\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Causes, LineThatWillNotOpen,
                         ::testing::Values(OpenFailureCase{"Missing", false, true},
                                           OpenFailureCase{"Locked", true, true},
                                           OpenFailureCase{"LockedNoConsole", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct UnattendedCase {
  const char* name;
  std::string comPort;
  std::string speed;
  // Standard error is standard output: a service's log that takes both, or the caller.
  bool errorsToOutput;
};

void PrintTo(const UnattendedCase& c, std::ostream* out) { *out << c.name; }

class UnattendedLocalCall : public DoorCallTest,
                            public ::testing::WithParamInterface<UnattendedCase> {};

// Started by a service, or with the caller on standard input and output, a local call has
// no keyboard to answer it: it ends at once, with a report on standard error, but never
// where the caller would read it.
TEST_P(UnattendedLocalCall, EndsAtOnceWithAReportOnStandardError) {
  const UnattendedCase& c = GetParam();
  def.comPort = c.comPort;
  sys.speed = c.speed;
  folder.WriteDoorDef(def);
  folder.WriteSysDropFile(sys);
  DoorLaunch launch;
  launch.line = CallerLine::kStdioPipes;
  launch.errorsToOutput = c.errorsToOutput;
  Launch(launch);
  EXPECT_EQ(door->AwaitExit(), kErrorStatus) << door->Report();
  const std::string report = "No console for a local call";
  const bool callerOnOutput = c.comPort == "STDIO";
  const std::string& log = c.errorsToOutput ? door->Received() : door->ErrorOutput();
  if (c.errorsToOutput && callerOnOutput) {
    EXPECT_EQ(door->Received(), "");
    return;
  }
  EXPECT_NE(log.find(report), std::string::npos) << door->Report();
  if (callerOnOutput) {
    EXPECT_EQ(door->Received(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Calls, UnattendedLocalCall,
    ::testing::Values(UnattendedCase{"Com0", "COM0", "19200", false},
                      UnattendedCase{"Com0ServiceLog", "COM0", "19200", true},
                      UnattendedCase{"StdioSpeedZero", "STDIO", "0", false},
                      UnattendedCase{"StdioSpeedZeroErrorsToCaller", "STDIO", "0", true}),
    [](const auto& info) { return std::string(info.param.name); });

using OwnTerminalAsLine = DoorCallTest;

// A sysop who tries the door with TUNX_COM1=$(tty) is the caller on their own terminal: no
// console is drawn over the call, and after the visit the terminal is as it was.
TEST_F(OwnTerminalAsLine, CarriesTheCallAloneAndGivesTheTerminalBackAsItWas) {
  folder.WriteDoorDef(def);
  folder.WriteSysDropFile(sys);
  DoorLaunch launch;
  launch.line = CallerLine::kStdioPty;
  launch.comOnOwnTerminal = true;
  Launch(launch);
  CallerBytes expected(true);
  ASSERT_NO_FATAL_FAILURE(ReachMenu(expected));
  EXPECT_EQ(door->CallerLineMode().c_lflag & (ICANON | ECHO), 0u) << "raw while the call runs";
  ASSERT_NO_FATAL_FAILURE(ReturnToBbs(expected, def.bbsName));
  support::ExpectSameMode(door->CallerLineMode(), door->CallerLineModeAtStart());
}

using ForcedSpeed = DoorCallTest;

// A forced speed below 1 forces nothing: the call stays on its line.
TEST_F(ForcedSpeed, BelowOneLeavesTheCallOnItsLine) {
  def.comPort = "STDIO";
  folder.WriteDoorDef(def);
  folder.WriteSysDropFile(sys);
  DoorLaunch launch;
  launch.line = CallerLine::kStdioPipes;
  launch.args = {"1", "/C=-9600"};
  Launch(launch);
  CallerBytes expected(true);
  ASSERT_NO_FATAL_FAILURE(ReachMenu(expected));
  Answer("20\r", expected);
  EXPECT_EQ(door->AwaitExit(), 0) << door->Report();
}

using PlainTerminalClear = DoorCallTest;

// With the sysop's switch for plain terminals, every clear screen of a whole visit carries
// the ANSI clear and home after the form feed; nothing else in the stream changes.
TEST_F(PlainTerminalClear, EveryClearAlsoSendsTheAnsiClearAndHome) {
  def.comPort = "STDIO";
  const std::vector<std::string> lines = NumberedLines("TUNX2", 3);
  folder.WriteLines("TUNX2.TXT", lines);
  folder.WriteDoorDef(def);
  folder.WriteSysDropFile(sys);
  DoorLaunch launch;
  launch.line = CallerLine::kStdioPipes;
  launch.environment = {"TUNX_ANSI_CLEAR=1"};
  Launch(launch);
  CallerBytes expected(true);
  expected.AnsiClearToo();
  ASSERT_NO_FATAL_FAILURE(ReachMenu(expected));
  ASSERT_NO_FATAL_FAILURE(ReadOnePageReview("2", lines, expected));
  ReturnToBbs(expected, def.bbsName);
}

}  // namespace
}  // namespace tunx::e2e

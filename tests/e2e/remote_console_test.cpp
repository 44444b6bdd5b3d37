#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/console/console_wire.h"
#include "support/console_client.h"
#include "support/temp_folder.h"
#include "support/unique_fd.h"
#include "e2e/door_call_fixture.h"

// The console of a door with no terminal of its own, attached with `tunx --console N` from
// a terminal of the test's, while the caller uses the door on the lines a BBS gives it.
namespace tunx::e2e {
namespace {

constexpr std::string_view kF8 = "\x1b[19~";
constexpr std::string_view kF10 = "\x1b[21~";
constexpr std::string_view kDetach = "\x1c";
constexpr const char* kMenuPrompt = "SELECT A NUMBER ->";
constexpr const char* kPagePrompt = "PRESS (C)ONTINUE OR (Q)UIT";

bool ShowsStatusLine(const TerminalScreen& screen) {
  static const std::regex kStatusLine(
      "   John Doe \\* \\[F8\\] ForceOff   \\[F9\\] Snoop   \\[F10\\] Chat \\* On at: "
      "[0-9]{2}:[0-9]{2}:[0-9]{2}");
  return std::regex_match(screen.Row(25), kStatusLine);
}

struct LineCase {
  const char* name;
  CallerLine line;
  const char* comPort;
  bool telnet;
};

const LineCase kLineCases[] = {
    {"SerialPty", CallerLine::kSerialPty, "COM1", false},
    {"StdioPipes", CallerLine::kStdioPipes, "STDIO", false},
    {"TelnetSocket", CallerLine::kStdioSocket, "TELNET", true},
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

class RemoteConsole : public DoorCallTest {
 protected:
  // The door for node 1 on `line`, without a terminal, its caller at the menu.
  void StartAtMenu(const LineCase& c = kLineCases[1],
                   std::vector<std::pair<int, rlim_t>> limits = {}) {
    def.comPort = c.comPort;
    folder.WriteDoorDef(def);
    folder.WriteSysDropFile(sys);
    DoorLaunch launch;
    launch.limits = std::move(limits);
    launch.line = c.line;
    launch.telnet = c.telnet;
    launch.withoutTerminal = true;
    launch.args = {"1"};
    Launch(launch);
    at = door->AwaitCallerText(kPagePrompt);
    door->Send("c\r");
    at = door->AwaitCallerText(kMenuPrompt, at);
  }

  std::string ConsoleDir() const { return folder.Path() + "/.console"; }

  std::unique_ptr<ConsoleClient> Attach(std::vector<std::string> args = {"--console", "1"}) {
    ClientLaunch launch;
    launch.args = std::move(args);
    launch.consoleDir = ConsoleDir();
    return std::make_unique<ConsoleClient>(*door, launch);
  }

  // Attaches and waits for the caller's screen and the status line.
  std::unique_ptr<ConsoleClient> AttachAtMenu() {
    auto client = Attach();
    client->AwaitText(kMenuPrompt);
    ExpectStatusLine(*client);
    return client;
  }

  void ExpectStatusLine(const ConsoleClient& client) {
    EXPECT_TRUE(door->PumpUntil([&] { return ShowsStatusLine(client.Screen()); }, kPatience))
        << client.Screen().Dump();
  }

  ClientResult Listing() {
    ClientLaunch launch;
    launch.args = {"--console"};
    launch.consoleDir = ConsoleDir();
    return RunClientToEnd(launch);
  }

  // The caller answers the page prompt or picks a file and waits for the next prompt.
  void Page(const std::string& answer, const char* prompt = kPagePrompt) {
    door->Send(answer);
    at = door->AwaitCallerText(prompt, at);
  }

  std::size_t at = 0;
};

class RemoteConsoleOnLine : public RemoteConsole, public ::testing::WithParamInterface<LineCase> {};

// Whatever the caller's line, the sysop attached from elsewhere sees the caller's screen
// and the status line at once, and F8 answered 10 reaches the caller.
TEST_P(RemoteConsoleOnLine, ShowsTheCallersScreenAndForcesOff) {
  StartAtMenu(GetParam());
  auto client = AttachAtMenu();
  client->Type(kF8);
  // The call began up to a second before: the second may have turned since.
  ASSERT_TRUE(door->PumpUntil(
      [&] {
        return client->Screen().Shows("Minutes till user forced off? [ 60 ] ") ||
               client->Screen().Shows("Minutes till user forced off? [ 59 ] ");
      },
      kPatience))
      << client->Screen().Dump();
  client->Type("10\r");
  at = door->AwaitCallerText("YOU MUST BE OFF in 10 minutes!", at);
  at = door->AwaitCallerText("Please complete what you are doing within that time", at);
  client->AwaitText("YOU MUST BE OFF in 10 minutes!");
  EXPECT_EQ(door->ErrorOutput(), "") << "the door said nothing on standard error";
}

INSTANTIATE_TEST_SUITE_P(Lines, RemoteConsoleOnLine, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemoteConsole, ChatsBothWaysUntilEscape) {
  StartAtMenu();
  auto client = AttachAtMenu();
  client->Type(kF10);
  at = door->AwaitCallerText("Yo!  This is Hal,", at);
  client->AwaitText("SysOp - Hit ESC to exit chat mode");
  door->Send("hi\r");
  client->AwaitText("hi");
  client->Type("ok");
  at = door->AwaitCallerText("ok", at);
  door->Send("\x1b");
  at = door->AwaitCallerText("Chat mode terminated", at);
  client->AwaitText("Chat mode terminated");
  // And the sysop's ESC ends one too.
  client->Type(kF10);
  at = door->AwaitCallerText("Yo!  This is Hal,", at);
  client->Type("\x1b");
  at = door->AwaitCallerText("Chat mode terminated", at);
}

// The detach key leaves the call as it was; inside the F8 question it is an Enter (nothing
// changes), inside a chat an ESC.
TEST_F(RemoteConsole, DetachingLeavesTheCallRunning) {
  StartAtMenu();
  auto client = AttachAtMenu();
  client->Type(kF8);
  client->AwaitText("Minutes till user forced off?");
  client->Type(kDetach);
  ASSERT_EQ(client->AwaitExit(), 0) << client->Output();
  EXPECT_NE(client->Output().find("detached from node 1; the call goes on"), std::string::npos)
      << client->Output();

  client = AttachAtMenu();
  client->Type(kF10);
  at = door->AwaitCallerText("Yo!  This is Hal,", at);
  client->Type(kDetach);
  at = door->AwaitCallerText("Chat mode terminated", at);
  ASSERT_EQ(client->AwaitExit(), 0);
  // Nothing of the question reached the caller, and the menu still answers.
  EXPECT_EQ(door->Received().find("YOU MUST BE OFF"), std::string::npos);
  Page("1\r");
  EXPECT_FALSE(door->Ended());
}

TEST_F(RemoteConsole, AKilledClientIsADetach) {
  folder.WriteLines("TUNX1.TXT", NumberedLines("TUNX1", 20 + 21 * 10));
  StartAtMenu();
  auto client = AttachAtMenu();
  Page("1\r");
  client->AwaitText("TUNX1 line 20");
  client->Signal(SIGKILL);
  ASSERT_EQ(client->AwaitExit(), 128 + SIGKILL);
  for (int page = 0; page < 5; ++page) Page("c\r");
  client = Attach();
  client->AwaitText("TUNX1 line 125");
  ExpectStatusLine(*client);
}

// A client that stops reading costs the caller nothing; resumed, it shows the screen as
// it is by then.
TEST_F(RemoteConsole, ASuspendedClientCatchesUp) {
  constexpr int kPages = 100;
  folder.WriteLines("TUNX1.TXT", NumberedLines("TUNX1", 20 + 21 * (kPages + 1), 72));
  StartAtMenu();
  auto client = AttachAtMenu();
  client->Signal(SIGSTOP);
  Page("1\r");
  for (int page = 0; page < kPages; ++page) Page("c\r");
  at = door->AwaitCallerText("TUNX1 line " + std::to_string(20 + 21 * kPages) + "...", 0);
  client->Signal(SIGCONT);
  client->AwaitText("TUNX1 line " + std::to_string(20 + 21 * kPages));
  ExpectStatusLine(*client);
}

TEST_F(RemoteConsole, ASecondClientTakesOver) {
  StartAtMenu();
  auto first = AttachAtMenu();
  auto second = AttachAtMenu();
  ASSERT_EQ(first->AwaitExit(), 0);
  EXPECT_NE(first->Output().find("node 1's console was taken over by another tunx --console"),
            std::string::npos)
      << first->Output();
  second->Type(kF8);
  second->AwaitText("Minutes till user forced off?");
  second->Type("\r");
  // The end of the call ends the console, which shows how it ended.
  Page("20\r", "Returning to Night Owl BBS");
  EXPECT_EQ(door->AwaitExit(), 0);
  second->AwaitText("Returning to Night Owl BBS");
  ASSERT_EQ(second->AwaitExit(), 0);
  EXPECT_NE(second->Output().find("the call on node 1 has ended"), std::string::npos)
      << second->Output();
  EXPECT_FALSE(std::filesystem::exists(ConsoleDir() + "/node1.sock"))
      << "the door left its socket behind";
}

TEST_F(RemoteConsole, TheListingShowsTheRunningNodes) {
  StartAtMenu();
  const std::regex kRow(" +1  John Doe +[0-9]{2}:[0-9]{2}:[0-9]{2} +(-|attached)\n");
  ClientResult alone = Listing();
  EXPECT_EQ(alone.status, 0);
  EXPECT_TRUE(alone.output.starts_with("NODE  CALLER")) << alone.output;
  std::smatch row;
  ASSERT_TRUE(std::regex_search(alone.output, row, kRow)) << alone.output;
  EXPECT_EQ(row[1], "-");
  auto client = AttachAtMenu();
  ClientResult watched = Listing();
  ASSERT_TRUE(std::regex_search(watched.output, row, kRow)) << watched.output;
  EXPECT_EQ(row[1], "attached");
}

// A door killed outright leaves its socket behind: nobody is listed at it, an attach says
// it is left over, and the next door on the node takes its place.
TEST_F(RemoteConsole, ASocketLeftByAKilledDoorIsTakenOverByTheNext) {
  StartAtMenu();
  kill(door->Pid(), SIGKILL);
  ASSERT_TRUE(door->AwaitExit());
  ASSERT_TRUE(std::filesystem::exists(ConsoleDir() + "/node1.sock"));
  const ClientResult listing = Listing();
  EXPECT_NE(listing.output.find("no node is running"), std::string::npos) << listing.output;
  ClientLaunch launch;
  launch.args = {"--console", "1"};
  launch.consoleDir = ConsoleDir();
  const ClientResult refused = RunClientToEnd(launch);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.output.find("is left over from one"), std::string::npos) << refused.output;
  StartAtMenu();
  auto client = AttachAtMenu();
}

TEST_F(RemoteConsole, AnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a client as another user";
  StartAtMenu();
  constexpr uid_t kNobody = 65534;
  struct RefusalCase {
    bool overrideModes;
    const char* said;
  };
  // Past the folder's modes only the door's check of the peer's user stands in the way.
  const RefusalCase cases[] = {
      {false, "is not open to you: only the door's own user or root may attach"},
      {true, "node 1 refuses the console: you are uid 65534, and only the door's own user "
             "(uid 0) or root may attach"},
  };
  for (const RefusalCase& c : cases) {
    ClientLaunch launch;
    launch.args = {"--console", "1"};
    launch.consoleDir = ConsoleDir();
    launch.uid = kNobody;
    launch.overrideModes = c.overrideModes;
    const ClientResult result = RunClientToEnd(launch);
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_NE(result.output.find(c.said), std::string::npos) << result.output;
  }
  // The call goes on, and its own user still attaches.
  auto client = AttachAtMenu();
}

// An attach that finds no door on the node, or has no terminal to show the console on,
// ends with status 1 and says why; the call on node 1 goes on.
TEST_F(RemoteConsole, AnAttachWithNoDoorOrNoTerminalEndsWithTheCause) {
  StartAtMenu();
  struct AttachCase {
    const char* node;
    std::string said;
  };
  const AttachCase cases[] = {
      {"7", "tunx: no door offers a console on node 7 (nothing at " + ConsoleDir() +
                "/node7.sock)\n"},
      // The test's client has /dev/null and a pipe for its standard input and output.
      {"1", "tunx: --console needs a terminal on standard input and output\n"},
  };
  for (const AttachCase& c : cases) {
    SCOPED_TRACE(c.node);
    ClientLaunch launch;
    launch.args = {"--console", c.node};
    launch.consoleDir = ConsoleDir();
    const ClientResult result = RunClientToEnd(launch);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, c.said);
  }
  auto client = AttachAtMenu();
}

// A second door started on the same node serves its caller without a socket, and says so
// once; the first keeps its console.
TEST_F(RemoteConsole, ASecondDoorOnTheNodeHasNoSocket) {
  StartAtMenu();
  DoorFolder otherFolder;
  otherFolder.WriteDoorDef(def);
  otherFolder.WriteSysDropFile(sys);
  DoorLaunch launch;
  launch.line = CallerLine::kStdioPipes;
  launch.args = {"1"};
  launch.environment = {"TUNX_CONSOLE_DIR=" + ConsoleDir()};
  DoorRun second(otherFolder.Path(), launch);
  const std::size_t secondAt = second.AwaitCallerText(kPagePrompt);
  second.Send("c\r");
  second.AwaitCallerText(kMenuPrompt, secondAt);
  second.Send("20\r");
  EXPECT_EQ(second.AwaitExit(), 0) << second.Report();
  const std::string said = "tunx: another door already offers node 1's console at " +
                           ConsoleDir() + "/node1.sock; this call has no console socket\n";
  EXPECT_EQ(second.ErrorOutput(), said);
  auto client = AttachAtMenu();
}

// The number of times the process has gone to sleep and been woken.
long WakeUps(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("voluntary_ctxt_switches:")) return std::stol(line.substr(24));
  }
  return -1;
}

// A door at its menu with a console attached sleeps until something happens, and so does
// the console.
TEST_F(RemoteConsole, AnIdleDoorWithAConsoleSleeps) {
  StartAtMenu();
  auto client = AttachAtMenu();
  door->PumpUntil([] { return false; }, Millis{200});
  const long doorBefore = WakeUps(door->Pid());
  const long clientBefore = WakeUps(client->Pid());
  door->PumpUntil([] { return false; }, Millis{1500});
  EXPECT_EQ(WakeUps(door->Pid()), doorBefore);
  EXPECT_EQ(WakeUps(client->Pid()), clientBefore);
}

// The lowest descriptor number the process has free.
int LowestFreeDescriptor(pid_t pid) {
  std::set<int> open;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    open.insert(std::stoi(entry.path().filename()));
  }
  int fd = 0;
  while (open.contains(fd)) ++fd;
  return fd;
}

// The processor time the process has used, in clock ticks.
long CpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long utime = 0;
  long stime = 0;
  for (int n = 3; n <= 15 && fields >> field; ++n) {
    if (n == 14) utime = std::stol(field);
    if (n == 15) stime = std::stol(field);
  }
  return utime + stime;
}

// A door with no descriptor left cannot take a console that connects: the connection
// stays queued and the socket reads as ready, and the door still sleeps at its menu.
TEST_F(RemoteConsole, ADoorOutOfDescriptorsDoesNotSpinOnAConsoleItCannotTake) {
  StartAtMenu();
  const int inUse = LowestFreeDescriptor(door->Pid());
  // Gone first, so that the node's console is free for the door measured.
  door.reset();
  StartAtMenu(kLineCases[1], {{RLIMIT_NOFILE, static_cast<rlim_t>(inUse)}});
  const support::UniqueFd console(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s/node1.sock", ConsoleDir().c_str());
  ASSERT_EQ(connect(console.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  door->PumpUntil([] { return false; }, Millis{200});
  const long before = CpuTicks(door->Pid());
  door->PumpUntil([] { return false; }, Millis{1000});
  EXPECT_LT(CpuTicks(door->Pid()) - before, 5) << "the door spun on the console socket";
}

// A door that parts in the middle of its first screen leaves the client nothing to show:
// it says the door does not answer and ends.
TEST(ConsoleClientAlone, ADoorThatPartsInItsFirstScreenIsNoAnswer) {
  support::TempFolder consoles("tunx-consoles");
  const std::string path = consoles.PathOf("node7.sock");
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  std::thread door([listener] {
    const int peer = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    const std::string frame = console_wire::Frame(console_wire::kScreen, std::string(4000, ' '));
    (void)!write(peer, frame.data(), 10);
    close(peer);
  });
  ClientLaunch launch;
  launch.args = {"--console", "7"};
  launch.consoleDir = consoles.Path();
  const ClientResult result = RunClientToEnd(launch);
  door.join();
  close(listener);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.output.find("node 7's door does not answer"), std::string::npos)
      << result.output;
}

// The options end at once with status 0, start no call and leave the folder as it was.
TEST(ProgramOptions, HelpAndVersionTouchNothing) {
  struct OptionCase {
    const char* option;
    const char* shows;
  };
  const OptionCase cases[] = {{"--help", "--console [N]"}, {"--version", "tunx (TUNX Reader) "}};
  for (const OptionCase& c : cases) {
    DoorFolder folder;
    ClientLaunch launch;
    launch.args = {c.option};
    launch.consoleDir = folder.Path() + "/.console";
    launch.folder = folder.Path();
    const ClientResult result = RunClientToEnd(launch);
    EXPECT_EQ(result.status, 0) << c.option;
    EXPECT_NE(result.output.find(c.shows), std::string::npos) << result.output;
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path())) << c.option;
  }
}

}  // namespace
}  // namespace tunx::e2e

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/door_call_fixture.h"
#include "support/unique_fd.h"

// The call log as a sysop reads it after real calls: one line for every run of the door,
// appended whole, however the run ended; and the sysop's notes kept off the caller's
// stream.
namespace tunx::e2e {
namespace {

constexpr int kErrorStatus = 4;

// The lines of a log, without their line ends.
std::vector<std::string> LogLines(const std::string& contents) {
  std::vector<std::string> lines;
  std::istringstream in(contents);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The fields of a call's line by name; notes joined by " | ".
std::map<std::string, std::string> Fields(const std::string& line) {
  std::map<std::string, std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) {
    const std::size_t equals = field.find('=');
    const std::string name = field.substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : field.substr(equals + 1);
    std::string& kept = fields[name];
    kept = kept.empty() ? value : kept + " | " + value;
  }
  return fields;
}

class CallLog : public DoorCallTest {
 protected:
  // The one line TUNX.LOG holds, by field.
  std::map<std::string, std::string> OnlyCall() {
    const std::vector<std::string> lines = LogLines(folder.Read("TUNX.LOG"));
    EXPECT_EQ(lines.size(), 1U) << folder.Read("TUNX.LOG");
    return lines.empty() ? std::map<std::string, std::string>{} : Fields(lines.back());
  }

  const std::vector<std::string> review = NumberedLines("TUNX1", 3);
};

// A visit on the serial line: every field as the sysop reads it.
TEST_F(CallLog, AVisitIsLoggedWithItsCallerLineAndReviews) {
  folder.WriteLines("TUNX1.TXT", review);
  folder.WriteDoorDef(def);
  folder.WriteSysDropFile(sys);
  DoorLaunch launch;
  launch.args = {"3"};
  Launch(launch);
  CallerBytes expected(true);
  ASSERT_NO_FATAL_FAILURE(ReachMenu(expected));
  ASSERT_NO_FATAL_FAILURE(ReadOnePageReview("1", review, expected));
  ReturnToBbs(expected, def.bbsName);
  auto fields = OnlyCall();
  EXPECT_EQ(fields["node"], "3");
  EXPECT_EQ(fields["caller"], "John Doe");
  EXPECT_EQ(fields["line"], "COM1");
  EXPECT_EQ(fields["speed"], "19200");
  EXPECT_EQ(fields["minutes"], "0.0");
  EXPECT_EQ(fields["reviews"], "TUNX1.TXT");
  EXPECT_EQ(fields["created"], "");
  EXPECT_EQ(fields["end"], "back to the BBS");
  EXPECT_EQ(fields["status"], "0");
  EXPECT_EQ(fields.count("note"), 0U);
  EXPECT_EQ(fields["start"].size(), std::string("2026-12-26 04:39:35").size());
}

struct EndCase {
  const char* name;
  std::function<void(DoorRun&)> end;
  const char* words;
  int status;
};

const EndCase kEndCases[] = {
    {"HangUp", [](DoorRun& run) { run.HangUp(); }, "carrier lost", 1},
    {"Sigterm", [](DoorRun& run) { kill(run.Pid(), SIGTERM); }, "stopped by SIGTERM", 5},
    {"Sigint", [](DoorRun& run) { kill(run.Pid(), SIGINT); }, "stopped by SIGINT", 5},
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class CallEnd : public CallLog, public ::testing::WithParamInterface<EndCase> {};

TEST_P(CallEnd, IsLoggedWithHowItEnded) {
  Start();
  CallerBytes expected(true);
  ASSERT_NO_FATAL_FAILURE(ReachMenu(expected));
  GetParam().end(*door);
  EXPECT_EQ(door->AwaitExit(), GetParam().status) << door->Report();
  auto fields = OnlyCall();
  EXPECT_EQ(fields["end"], GetParam().words);
  EXPECT_EQ(fields["status"], std::to_string(GetParam().status));
}

INSTANTIATE_TEST_SUITE_P(Ends, CallEnd, ::testing::ValuesIn(kEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Fifty doors in one folder, all stopped at the same moment, all logging at once: every
// call has its one whole line.
TEST_F(CallLog, FiftyDoorsEndingAtOnceLoseNoLine) {
  constexpr int kDoors = 50;
  def.comPort = "STDIO";
  folder.WriteDoorDef(def);
  folder.WriteSysDropFile(sys);
  std::vector<std::unique_ptr<DoorRun>> doors;
  for (int node = 1; node <= kDoors; ++node) {
    DoorLaunch launch;
    launch.line = CallerLine::kStdioPipes;
    launch.args = {std::to_string(node)};
    doors.push_back(std::make_unique<DoorRun>(folder.Path(), launch));
  }
  for (auto& run : doors) ASSERT_NO_THROW(run->AwaitCallerBytes(1)) << run->Report();
  for (auto& run : doors) kill(run->Pid(), SIGTERM);
  for (auto& run : doors) EXPECT_EQ(run->AwaitExit(), 5) << run->Report();

  std::set<std::string> nodes;
  for (const std::string& line : LogLines(folder.Read("TUNX.LOG"))) {
    auto fields = Fields(line);
    EXPECT_EQ(fields.size(), 10U) << line;
    EXPECT_EQ(fields["end"], "stopped by SIGTERM") << line;
    EXPECT_EQ(fields["status"], "5") << line;
    EXPECT_TRUE(nodes.insert(fields["node"]).second) << "twice: " << line;
  }
  EXPECT_EQ(nodes.size(), static_cast<std::size_t>(kDoors));
}

// ERRORS.DOR that is no regular file, or that the file-size limit refuses: the door ends
// in time as it would have, and the sysop reads that the line was not logged, and why.
struct RefusingLogCase {
  const char* name;
  std::function<void(DoorFolder&)> prepare;
  const char* why;
  // The limits the door runs under.
  std::vector<std::pair<int, rlim_t>> limits = {};
  // Whether TUNX.LOG takes the call's line, with the note in it.
  bool callLogged = true;
};

const RefusingLogCase kRefusingLogCases[] = {
    {"Fifo", [](DoorFolder& f) { mkfifo(f.PathOf("ERRORS.DOR").c_str(), 0644); },
     "not a regular file"},
    {"LinkToAFifo",
     [](DoorFolder& f) {
       mkfifo(f.PathOf("PIPE").c_str(), 0644);
       std::filesystem::create_symlink(f.PathOf("PIPE"), f.PathOf("ERRORS.DOR"));
     },
     "not a regular file"},
    {"DevFull",
     [](DoorFolder& f) { std::filesystem::create_symlink("/dev/full", f.PathOf("ERRORS.DOR")); },
     "not a regular file"},
    {"Folder", [](DoorFolder& f) { std::filesystem::create_directory(f.PathOf("ERRORS.DOR")); },
     "Is a directory"},
    // The limit refuses TUNX.LOG's line too.
    {"FileSizeLimit", [](DoorFolder&) {}, "File too large", {{RLIMIT_FSIZE, 0}}, false},
};

void PrintTo(const RefusingLogCase& c, std::ostream* out) { *out << c.name; }

class RefusingErrorLog : public CallLog,
                         public ::testing::WithParamInterface<RefusingLogCase> {};

TEST_P(RefusingErrorLog, IsSaidOnceAndTheDoorEndsInTime) {
  GetParam().prepare(folder);
  std::vector<std::string> items = def.Items();
  items.resize(5);
  folder.WriteLines("DOOR.DEF", items);
  DoorLaunch launch;
  launch.limits = GetParam().limits;
  Launch(launch);
  // A door wedged in the log's open is stopped, and the report shows where it was.
  std::optional<int> status = door->AwaitExit();
  if (!status) {
    kill(door->Pid(), SIGTERM);
    status = door->AwaitExit();
  }
  ASSERT_EQ(status, kErrorStatus) << door->Report();
  const std::string note = std::string("ERRORS.DOR: this line was not logged: ") + GetParam().why;
  EXPECT_TRUE(door->Console().Shows(note)) << door->Report();
  if (GetParam().callLogged) {
    EXPECT_NE(OnlyCall()["note"].find(note), std::string::npos);
  }
  EXPECT_EQ(door->Received(), "");
}

INSTANTIATE_TEST_SUITE_P(Logs, RefusingErrorLog, ::testing::ValuesIn(kRefusingLogCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A real full disk: the door runs in a folder of its own on a small tmpfs, filled up first,
// in a mount namespace of its own. Both logs refuse their lines, and the sysop reads why.
TEST_F(CallLog, AFullDiskIsSaidForBothLogs) {
  if (std::system("unshare -rm true 2>/dev/null") != 0) {
    GTEST_SKIP() << "no user and mount namespaces here";
  }
  std::vector<std::string> items = def.Items();
  items.resize(5);
  folder.WriteLines("DOOR.DEF", items);
  DoorLaunch launch;
  launch.binary = "/usr/bin/unshare";
  launch.args = {"-rm", "sh", "-c",
                 "mkdir full && mount -t tmpfs -o size=16k tmpfs full && cp DOOR.DEF full/ && "
                 "cd full && { cat /dev/zero >fill; } 2>/dev/null; exec \"$0\"",
                 TUNX_BINARY};
  Launch(launch);
  EXPECT_EQ(door->AwaitExit(), kErrorStatus) << door->Report();
  for (const char* note : {"ERRORS.DOR: this line was not logged: No space left on device",
                           "TUNX.LOG: this call was not logged: No space left on device"}) {
    EXPECT_TRUE(door->Console().Shows(note)) << door->Report();
  }
}

// Syslog for real: the door (and the launcher) run in a mount namespace whose /dev is a
// folder holding a bind of /dev/null and the test's own syslog socket, /dev/log.
class Syslog : public CallLog {
 protected:
  void SetUp() override {
    if (std::system("unshare -rm true 2>/dev/null") != 0) {
      GTEST_SKIP() << "no user and mount namespaces here";
    }
    std::filesystem::create_directory(folder.PathOf("dev"));
    log_ = support::UniqueFd(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = folder.PathOf("dev/log");
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(bind(log_.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    chmod(path.c_str(), 0666);
  }

  // Runs `binary` with `args` there, TUNX_SYSLOG naming `facility`, and waits for its end.
  void RunWithSyslog(const std::string& binary, const std::vector<std::string>& args,
                     const std::string& facility) {
    DoorLaunch launch;
    launch.line = CallerLine::kStdioPipes;
    launch.binary = "/usr/bin/unshare";
    launch.args = {"-rm", "sh", "-c",
                   "d=$1; shift; : >\"$d/null\" && mount --bind /dev/null \"$d/null\" && "
                   "mount --bind \"$d\" /dev && exec \"$0\" \"$@\"",
                   binary, folder.PathOf("dev")};
    launch.args.insert(launch.args.end(), args.begin(), args.end());
    launch.environment = {"TUNX_SYSLOG=" + facility};
    Launch(launch);
    EXPECT_EQ(door->AwaitExit(), kErrorStatus) << door->Report();
  }

  // The messages the socket has received.
  std::vector<std::string> Received() {
    std::vector<std::string> messages;
    char buffer[8192];
    for (ssize_t got; (got = recv(log_.Get(), buffer, sizeof buffer, 0)) > 0;) {
      messages.emplace_back(buffer, static_cast<std::size_t>(got));
    }
    return messages;
  }

  support::UniqueFd log_;
};

TEST_F(Syslog, TheCallsLineGoesUnderTheFacilityNamed) {
  RunWithSyslog(TUNX_BINARY, {"2"}, "local3");
  const std::vector<std::string> messages = Received();
  ASSERT_EQ(messages.size(), 1U);
  // local3 (19) at the level err (3).
  EXPECT_TRUE(messages[0].starts_with("<155>")) << messages[0];
  EXPECT_NE(messages[0].find("tunx["), std::string::npos) << messages[0];
  // The report, and the sysop's line that says what to fix.
  const std::string notes = "\tnote=ERROR WITH DOOR's DEF FILE\tnote=no DOOR.DEF in " +
                            folder.Path() +
                            ": start the door in its own folder, the one that holds DOOR.DEF";
  EXPECT_TRUE(messages[0].ends_with("\tnode=2\tcaller=\tline=\tspeed=\tminutes=0.0\treviews="
                                    "\tcreated=\tend=error 53\tstatus=4" +
                                    notes))
      << messages[0];
  EXPECT_NE(folder.Read("TUNX.LOG").find(notes + "\n"), std::string::npos);
}

TEST_F(Syslog, ANameThatIsNoFacilityStillSendsTheLinesUnderUser) {
  RunWithSyslog(TUNX_BINARY, {}, "local9");
  const std::vector<std::string> messages = Received();
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_TRUE(messages[0].starts_with("<11>")) << messages[0];
  EXPECT_TRUE(messages[0].ends_with(
      "\tnote=TUNX_SYSLOG=local9 names no syslog facility; user is used"))
      << messages[0];
}

TEST_F(Syslog, TheLaunchersRefusalGoesThereToo) {
  RunWithSyslog(TUNX_NODE_LAUNCHER, {"3"}, "local3");
  const std::vector<std::string> messages = Received();
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_TRUE(messages[0].starts_with("<155>")) << messages[0];
  EXPECT_NE(messages[0].find("tunx-node: node 3 is not set up"), std::string::npos)
      << messages[0];
}

// A BBS that gives the door one terminal for standard input, output and error, its
// DOOR.DEF naming STDIO: whatever stops the call from starting, the caller's screen gets
// nothing of the sysop's messages, and the call log has them. (Without DOOR.DEF the door
// cannot tell its terminal from a sysop's; the launcher refuses such a node itself.)
struct OneTerminalCase {
  const char* name;
  std::function<void(DoorFolder&, DoorDef&)> prepare;
  bool launcher;
  const char* node;
  const char* note;
};

const OneTerminalCase kOneTerminalCases[] = {
    {"DropFileMissing", [](auto& folder, auto& def) { folder.WriteDoorDef(def); },
     false, "1", "ERROR WITH PCBoard.SYS FILE: PCBOARD.SYS"},
    {"LocalCallWithoutConsole",
     [](auto& folder, auto& def) {
       folder.WriteDoorDef(def);
       folder.WriteSysDropFile(SysDropFile{.speed = "0"});
     },
     false, "1", "No console for a local call"},
    {"LauncherNodeNotSetUp", [](auto&, auto&) {}, true, "1", "tunx-node: node 1 is not set up"},
    {"LauncherNodeNotANumber", [](auto&, auto&) {}, true, "1\tx", "tunx-node: the node must be"},
};

void PrintTo(const OneTerminalCase& c, std::ostream* out) { *out << c.name; }

class SysopMessages : public CallLog, public ::testing::WithParamInterface<OneTerminalCase> {};

TEST_P(SysopMessages, NeverReachTheCallerOnTheDoorsOneTerminal) {
  def.comPort = "STDIO";
  GetParam().prepare(folder, def);
  DoorLaunch launch;
  launch.line = CallerLine::kStdioPty;
  launch.errorsToCaller = true;
  launch.args = {GetParam().node};
  if (GetParam().launcher) launch.binary = TUNX_NODE_LAUNCHER;
  Launch(launch);
  EXPECT_EQ(door->AwaitExit(), kErrorStatus) << door->Report();
  EXPECT_EQ(door->Received(), "") << door->Report();
  auto fields = OnlyCall();
  EXPECT_NE(fields["note"].find(GetParam().note), std::string::npos) << fields["note"];
  EXPECT_EQ(fields["status"], "4");
  // A blank for the tab a BBS might pass.
  std::string node = GetParam().node;
  std::replace(node.begin(), node.end(), '\t', ' ');
  EXPECT_EQ(fields["node"], node);
}

INSTANTIATE_TEST_SUITE_P(Failures, SysopMessages, ::testing::ValuesIn(kOneTerminalCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tunx::e2e

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "e2e/door_call_fixture.h"
#include "support/terminal_mode.h"

// What the sysop reads when a door folder is not right: the start-up report, then the line
// that says what to fix, under a BBS (on standard error) and from `tunx --check`.
namespace tunx::e2e {
namespace {

constexpr int kErrorStatus = 4;
constexpr int kTimeLimitStatus = 3;
// In an expected line: the folder's path; a line ending in it is matched up to it.
constexpr char kFolder[] = "{F}";
constexpr char kAnyRest = '*';

struct SysopCase {
  const char* name;
  std::function<void(DoorFolder&, DoorDef&, SysDropFile&)> prepare;
  // What the sysop reads on standard error, without the "tunx: " in front.
  std::vector<std::string> lines;
  int status = kErrorStatus;
  // The door runs as nobody, who may write in the folder (its call log) but not read the
  // file made 0600.
  const char* unreadable = nullptr;
  // The name of a device in the folder that is the door's COM1 (the terminal device's
  // numbers, with the mode the case gives it).
  const char* device = nullptr;
  mode_t deviceMode = 0;
};

void WriteAll(DoorFolder& folder, DoorDef& def, SysDropFile& sys) {
  folder.WriteDoorDef(def);
  folder.WriteSysDropFile(sys);
}

// A message file whose record for node 0 (record 2) holds `name` and a speed of 2400.
std::string MessageFile(const std::string& name) {
  std::string record(128, ' ');
  record.replace(0, name.size(), name);
  record.replace(59, 4, "2400");
  return std::string(128, ' ') + record;
}

const SysopCase kSysopCases[] = {
    {"DoorDefMissing", [](DoorFolder&, DoorDef&, SysDropFile&) {},
     {"ERROR WITH DOOR's DEF FILE",
      "no DOOR.DEF in {F}: start the door in its own folder, the one that holds DOOR.DEF"}},
    {"DoorDefIsAFifo",
     [](DoorFolder& folder, DoorDef&, SysDropFile&) {
       mkfifo(folder.PathOf("DOOR.DEF").c_str(), 0644);
     },
     {"ERROR WITH DOOR's DEF FILE", "DOOR.DEF in {F} cannot be read: not a regular file"}},
    {"DoorDefOfFiveItems",
     [](DoorFolder& folder, DoorDef& def, SysDropFile&) {
       std::vector<std::string> items = def.Items();
       items.resize(5);
       folder.WriteLines("DOOR.DEF", items);
     },
     {"Error > 62 File >TUNX Reader Date >*",
      "DOOR.DEF has 5 of its 7 items: item 6 (the inactivity minutes) is missing"}},
    {"DoorDefEmpty",
     [](DoorFolder& folder, DoorDef&, SysDropFile&) { folder.Write("DOOR.DEF", "\r\n"); },
     {"Error > 62 File >TUNX Reader Date >*",
      "DOOR.DEF has 0 of its 7 items: item 1 (the sysop's first name) is missing"}},
    // The door's behaviour stays (the minutes count as 0 and the time is up at once); the
    // sysop learns why.
    {"MinutesThatAreNoNumber",
     [](DoorFolder& folder, DoorDef& def, SysDropFile& sys) {
       def.minutesAllowed = "SIXTY";
       WriteAll(folder, def, sys);
     },
     {"DOOR.DEF item 7 (the minutes a caller may stay): \"SIXTY\" is not a number and counts "
      "as 0"},
     kTimeLimitStatus},
    {"PortThatIsNoPortName",
     [](DoorFolder& folder, DoorDef& def, SysDropFile& sys) {
       def.comPort = "LPT1";
       WriteAll(folder, def, sys);
     },
     {"ERRROR WITH RBBS's MESSAGE FILE PCBOARD.SYS",
      "DOOR.DEF item 4 (the port): \"LPT1\" is not a port name (COMn, STDIO, TELNET or a "
      "device path)"}},
    {"SysFileMissing",
     [](DoorFolder& folder, DoorDef& def, SysDropFile&) { folder.WriteDoorDef(def); },
     {"ERROR WITH PCBoard.SYS FILE: PCBOARD.SYS",
      "the DOOR.SYS drop file {F}/PCBOARD.SYS is missing"}},
    {"SysFileInAFolderThatIsNotThere",
     [](DoorFolder& folder, DoorDef& def, SysDropFile&) {
       def.dropFilePath = "NODE1/PCBOARD.sys";
       folder.WriteDoorDef(def);
     },
     {"ERROR WITH PCBoard.SYS FILE: NODE1/PCBOARD.sys",
      "the DOOR.SYS drop file {F}/NODE1/PCBOARD.sys is missing: there is no folder {F}/NODE1"}},
    {"SysFileOfThirtyLines",
     [](DoorFolder& folder, DoorDef& def, SysDropFile& sys) {
       sys.lineCount = 30;
       WriteAll(folder, def, sys);
     },
     {"ERROR WITH PCBoard.SYS FILE: PCBOARD.SYS",
      "the DOOR.SYS drop file {F}/PCBOARD.SYS is short: it has 30 lines, a DOOR.SYS file has "
      "31"}},
    {"SysFileIsAFolder",
     [](DoorFolder& folder, DoorDef& def, SysDropFile&) {
       folder.WriteDoorDef(def);
       std::filesystem::create_directory(folder.PathOf("PCBOARD.SYS"));
     },
     {"ERROR WITH PCBoard.SYS FILE: PCBOARD.SYS",
      "the DOOR.SYS drop file {F}/PCBOARD.SYS cannot be read: not a regular file"}},
    {"CallInfoOfTenLines",
     [](DoorFolder& folder, DoorDef& def, SysDropFile&) {
       def.dropFilePath = "CALLINFO.BBS";
       folder.WriteDoorDef(def);
       folder.WriteLines("CALLINFO.BBS", NumberedLines("CALLINFO", 10));
     },
     {"ERROR WITH WILDCAT'S CALLINFO.BBS FILE CALLINFO.BBS",
      "the CALLINFO.BBS drop file {F}/CALLINFO.BBS is short: it has 10 lines, a CALLINFO.BBS "
      "file has 31"}},
    {"DorInfoOfOneLine",
     [](DoorFolder& folder, DoorDef& def, SysDropFile&) {
       def.dropFilePath = "DORINFO1.DEF";
       folder.WriteDoorDef(def);
       folder.WriteLines("DORINFO1.DEF", NumberedLines("DORINFO", 1));
     },
     {"ERRROR WITH DORINFOx.DEF FILE DORINFO1.DEF",
      "the DORINFOx.DEF drop file {F}/DORINFO1.DEF is short: it has 1 line, a DORINFOx.DEF file "
      "has 12"}},
    {"Door32OfNineLines",
     [](DoorFolder& folder, DoorDef& def, SysDropFile&) {
       def.dropFilePath = "door32.sys";
       folder.WriteDoorDef(def);
       std::vector<std::string> lines = Door32Lines("3");
       lines.resize(9);
       folder.WriteLines("door32.sys", lines);
     },
     {"ERROR WITH PCBoard.SYS FILE: door32.sys",
      "the DOOR32.SYS drop file {F}/door32.sys is short: it has 9 lines, a DOOR32.SYS file has "
      "11"}},
    // What a BBS that offers a port of its own instead writes.
    {"Door32WithoutASocket",
     [](DoorFolder& folder, DoorDef& def, SysDropFile&) {
       def.dropFilePath = "door32.sys";
       folder.WriteDoorDef(def);
       folder.WriteLines("door32.sys", Door32Lines("-1"));
     },
     {"ERROR WITH PCBoard.SYS FILE: door32.sys", "DOOR32.SYS line 2: -1 is not an open socket"}},
    {"Door32OfAnUnknownCommType",
     [](DoorFolder& folder, DoorDef& def, SysDropFile&) {
       def.dropFilePath = "DOOR32.SYS";
       folder.WriteDoorDef(def);
       std::vector<std::string> lines = Door32Lines("3");
       lines[0] = "5";
       folder.WriteLines("DOOR32.SYS", lines);
     },
     {"ERROR WITH PCBoard.SYS FILE: DOOR32.SYS",
      "DOOR32.SYS line 1: \"5\" is not a comm type (0 local, 1 serial, 2 socket)"}},
    {"MessageFileWithoutTheNodesRecord",
     [](DoorFolder& folder, DoorDef& def, SysDropFile&) {
       def.dropFilePath = "MESSAGES";
       folder.WriteDoorDef(def);
       folder.Write("MESSAGES", std::string(128, ' '));
     },
     {"ERRROR WITH RBBS's MESSAGE FILE MESSAGES",
      "the RBBS message file {F}/MESSAGES is short: it has 1 record of 128 bytes, and this "
      "node's is record 2"}},
    {"MessageFileNameWithoutABlank",
     [](DoorFolder& folder, DoorDef& def, SysDropFile&) {
       def.dropFilePath = "MESSAGES";
       folder.WriteDoorDef(def);
       folder.Write("MESSAGES", MessageFile(std::string(31, 'X')));
     },
     {"ERRROR WITH RBBS's MESSAGE FILE MESSAGES",
      "the caller's name \"" + std::string(31, 'X') +
          "\" has no blank between first and last name"}},
    {"DoorDefUnreadable", WriteAll,
     {"PERMISSION DENIED", "DOOR.DEF in {F} cannot be read: permission denied to user nobody"},
     kErrorStatus, "DOOR.DEF"},
    {"SysFileUnreadable", WriteAll,
     {"ERROR WITH PCBoard.SYS FILE: PCBOARD.SYS",
      "the DOOR.SYS drop file {F}/PCBOARD.SYS cannot be read: permission denied to user nobody"},
     kErrorStatus, "PCBOARD.SYS"},
    // A device only its owner may open, and one its group may.
    {"DeviceOfRootAlone", WriteAll,
     {"ERRROR WITH RBBS's MESSAGE FILE PCBOARD.SYS",
      "{F}/ttyTUNX9: permission denied, only root may open it (mode 0600): give it to the "
      "dialout group with chgrp dialout {F}/ttyTUNX9 and chmod 660 {F}/ttyTUNX9 (or a udev "
      "rule), then adduser nobody dialout"},
     kErrorStatus, "", "ttyTUNX9", 0600},
    {"DeviceOfItsGroup", WriteAll,
     {"ERRROR WITH RBBS's MESSAGE FILE PCBOARD.SYS",
      "{F}/ttyTUNX9: permission denied, add the user to the root group"},
     kErrorStatus, "", "ttyTUNX9", 0660},
};

void PrintTo(const SysopCase& c, std::ostream* out) { *out << c.name; }

std::string WithFolder(std::string line, const std::string& folder) {
  for (std::size_t at; (at = line.find(kFolder)) != std::string::npos;) {
    line.replace(at, std::string_view(kFolder).size(), folder);
  }
  return line;
}

// Whether `text` ends with the lines, each ended by a line feed and led by `prefix`; when
// `whole`, nothing comes before them.
::testing::AssertionResult HasLines(const std::string& text, const std::vector<std::string>& lines,
                                    const std::string& folder, const std::string& prefix,
                                    bool whole) {
  std::vector<std::string> got;
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t end = text.find('\n', from);
    got.push_back(text.substr(from, end - from));
    if (end == std::string::npos) break;
    from = end + 1;
  }
  if (got.size() < lines.size() || (whole && got.size() != lines.size())) {
    return ::testing::AssertionFailure() << "not the lines expected in:\n" << text;
  }
  const std::size_t first = got.size() - lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string want = prefix + WithFolder(lines[i], folder);
    const std::string& line = got[first + i];
    const bool matches = want.back() == kAnyRest ? line.starts_with(want.substr(0, want.size() - 1))
                                                  : line == want;
    if (!matches) {
      return ::testing::AssertionFailure() << "line " << i << " is \"" << line << "\", not \""
                                           << want << "\", in:\n" << text;
    }
  }
  return ::testing::AssertionSuccess();
}

class SysopLines : public DoorCallTest, public ::testing::WithParamInterface<SysopCase> {
 protected:
  void SetUp() override {
    const char* unreadable = GetParam().unreadable;
    if (unreadable != nullptr && geteuid() != 0) GTEST_SKIP() << "needs root to run as nobody";
    GetParam().prepare(folder, def, sys);
    if (unreadable != nullptr) chmod(folder.Path().c_str(), 0777);
    if (unreadable != nullptr && *unreadable != '\0') {
      chmod(folder.PathOf(unreadable).c_str(), 0600);
    }
    if (GetParam().device != nullptr) {
      const std::string path = folder.PathOf(DeviceName());
      ASSERT_EQ(mknod(path.c_str(), S_IFCHR | 0600, makedev(5, 0)), 0) << "no mknod here";
      chmod(path.c_str(), GetParam().deviceMode);
    }
  }

  // The case's device under a name of this test process's own: the door's UUCP lock is
  // named after the device, and tests that run at once must not find each other's lock.
  std::string DeviceName() const {
    return std::string(GetParam().device) + "-" + std::to_string(getpid());
  }

  // The case's lines, the device named as this test names it.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines = GetParam().lines;
    if (GetParam().device == nullptr) return lines;
    const std::string device = GetParam().device;
    for (std::string& line : lines) {
      for (std::size_t at = line.find(device); at != std::string::npos;
           at = line.find(device, at + DeviceName().size())) {
        line.replace(at, device.size(), DeviceName());
      }
    }
    return lines;
  }

  // The caller on standard input and output and no console, as under a BBS: the sysop's
  // lines are on standard error.
  DoorLaunch UnderABbs(std::vector<std::string> args = {}) const {
    DoorLaunch launch;
    launch.line = CallerLine::kStdioPipes;
    const bool device = GetParam().device != nullptr;
    launch.environment = {"TUNX_COM1=" + (device ? folder.PathOf(DeviceName()) : "stdio")};
    launch.args = std::move(args);
    launch.asNobody = GetParam().unreadable != nullptr;
    return launch;
  }
};

TEST_P(SysopLines, FollowTheReportOnStandardError) {
  Launch(UnderABbs());
  EXPECT_EQ(door->AwaitExit(), GetParam().status) << door->Report();
  EXPECT_TRUE(HasLines(door->ErrorOutput(), Lines(), folder.Path(), "tunx: ", true));
}

// The check says the same, ends with its verdict and leaves the caller's line alone.
TEST_P(SysopLines, AreWhatTheCheckSays) {
  Launch(UnderABbs({"--check"}));
  EXPECT_EQ(door->AwaitExit(), kErrorStatus) << door->Report();
  // The check logs nothing: its lines are the sysop's alone.
  std::vector<std::string> lines;
  for (const std::string& line : Lines()) {
    if (line.back() != kAnyRest) lines.push_back(line);
  }
  lines.emplace_back("a call would not start");
  EXPECT_TRUE(HasLines(door->Received(), lines, folder.Path(), "", false));
  EXPECT_EQ(door->ErrorOutput(), "");
  EXPECT_FALSE(folder.Exists("ERRORS.DOR"));
}

INSTANTIATE_TEST_SUITE_P(Folders, SysopLines, ::testing::ValuesIn(kSysopCases),
                         [](const auto& info) { return std::string(info.param.name); });

using DoorCheck = DoorCallTest;

// A folder a call starts in: what the call would use, the port opened and closed again
// untouched, and nothing sent on it.
TEST_F(DoorCheck, OfAGoodFolderSaysWhatACallWouldUseAndEndsWithZero) {
  PtyPair modem(25, 80);
  termios before{};
  ASSERT_EQ(tcgetattr(modem.Master(), &before), 0);
  def.sysopFirstName = "HAL";
  sys.callerName = "o'brien-smith x";
  sys.speed = "2400";
  folder.WriteDoorDef(def);
  folder.WriteSysDropFile(sys);
  for (const std::string name : {"TUNX1.TXT", "TUNXL.TXT"}) folder.Write(name, "REVIEW\r\n");
  DoorLaunch launch;
  launch.line = CallerLine::kStdioPipes;
  launch.environment = {"TUNX_COM1=" + modem.SlavePath()};
  launch.args = {"--check", "2", "/C=19200"};
  Launch(launch);
  EXPECT_EQ(door->AwaitExit(), 0) << door->Report();
  const std::vector<std::string> lines = {
      "DOOR.DEF item 1 (the sysop's first name): HAL",
      "DOOR.DEF item 2 (the sysop's last name): Vantrose",
      "DOOR.DEF item 3 (the drop file): PCBOARD.SYS",
      "DOOR.DEF item 4 (the port): COM1",
      "DOOR.DEF item 5 (the BBS's name): Night Owl BBS",
      "DOOR.DEF item 6 (the inactivity minutes): 5",
      "DOOR.DEF item 7 (the minutes a caller may stay): 60",
      "drop file: PCBOARD.SYS (kind DOOR.SYS)",
      "caller: O'Brien-Smith X",
      "speed: 19200",
      "line settings: 8 data bits, no parity, 1 stop bit",
      "graphics: ANSI colour",
      "snoop: on",
      "call: remote",
      "port: COM1, the device " + modem.SlavePath() + ", which opens",
      "review files: 2 of 19 there",
      "ERRORS.DOR: not there yet, can be made",
  };
  std::string expected;
  for (const std::string& line : lines) expected += line + "\n";
  for (int n = 2; n <= 18; ++n) {
    expected += "warning: TUNX" + std::to_string(n) +
                ".TXT is missing: the door makes it empty when a caller chooses it\n";
  }
  expected += "a call would start\n";
  EXPECT_EQ(door->Received(), expected);
  EXPECT_FALSE(modem.FarSideHasInput()) << "nothing is sent on the line";
  termios after{};
  ASSERT_EQ(tcgetattr(modem.Master(), &after), 0);
  support::ExpectSameMode(after, before);
  EXPECT_FALSE(folder.Exists("ERRORS.DOR"));
}

}  // namespace
}  // namespace tunx::e2e

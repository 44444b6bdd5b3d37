/*
 * Starts the door in folders or under process limits that keep it from running a call, then checks
 * its exit status and where the failure was told: console, standard error or ERRORS.DOR. The tests
 * fill `folder` before Launch and look at `door` only after AwaitExit, so they see finished
 * output. One table holds failures shown on the console and not logged; the other varies the log
 * that a short DOOR.DEF adds a line to.
 */
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "e2e/door_call_fixture.h"

namespace tunx::e2e {
namespace {

// The tests here all expect this one status, so only the text shown or logged tells one failure
// from another.
constexpr int kErrorStatus = 4;

struct ReportCase {
  const char* name;
  // Gets the fixture's own objects by reference. A case that alters `def` does so before
  // WriteDoorDef, and nothing else writes DOOR.DEF for it.
  std::function<void(DoorFolder&, DoorDef&)> prepare;
  // Must match what the console shows letter for letter, `ERRROR` included.
  const char* report;
};

const ReportCase kReportCases[] = {
    {"DoorDefMissing", [](DoorFolder&, DoorDef&) {}, "ERROR WITH DOOR's DEF FILE"},
    {"SysFileMissing",
     [](DoorFolder& folder, DoorDef& def) { folder.WriteDoorDef(def); },
     "ERROR WITH PCBoard.SYS FILE: PCBOARD.SYS"},
    {"SysFileMissingInAFolder",
     [](DoorFolder& folder, DoorDef& def) {
       // The report repeats this path with its folder and its mixed case.
       def.dropFilePath = "NODE1/PCBOARD.sys";
       folder.WriteDoorDef(def);
     },
     "ERROR WITH PCBoard.SYS FILE: NODE1/PCBOARD.sys"},
    {"SysFileOfThirtyLines",
     [](DoorFolder& folder, DoorDef& def) {
       folder.WriteDoorDef(def);
       SysDropFile sys;
       // One line short of the 31 that a DOOR.SYS file has.
       sys.lineCount = 30;
       folder.WriteSysDropFile(sys);
     },
     "ERROR WITH PCBoard.SYS FILE: PCBOARD.SYS"},
    // Only regular files are read at start-up: a device or a FIFO would never end.
    {"DoorDefIsADevice",
     [](DoorFolder& folder, DoorDef&) {
       std::filesystem::create_symlink("/dev/zero", folder.PathOf("DOOR.DEF"));
     },
     "ERROR WITH DOOR's DEF FILE"},
    {"DoorDefIsAFifo",
     [](DoorFolder& folder, DoorDef&) { mkfifo(folder.PathOf("DOOR.DEF").c_str(), 0644); },
     "ERROR WITH DOOR's DEF FILE"},
    {"SysFileIsADevice",
     [](DoorFolder& folder, DoorDef& def) {
       def.dropFilePath = "ZERO.SYS";
       std::filesystem::create_symlink("/dev/zero", folder.PathOf("ZERO.SYS"));
       folder.WriteDoorDef(def);
     },
     "ERROR WITH PCBoard.SYS FILE: ZERO.SYS"},
    {"SysFileIsAFifo",
     [](DoorFolder& folder, DoorDef& def) {
       folder.WriteDoorDef(def);
       // No process opens the FIFO for writing, so an ordinary blocking open for reading would
       // wait forever.
       mkfifo(folder.PathOf("PCBOARD.SYS").c_str(), 0644);
     },
     "ERROR WITH PCBoard.SYS FILE: PCBOARD.SYS"},
    {"CallInfoMissing",
     [](DoorFolder& folder, DoorDef& def) {
       def.dropFilePath = "CALLINFO.BBS";
       folder.WriteDoorDef(def);
     },
     "ERROR WITH WILDCAT'S CALLINFO.BBS FILE CALLINFO.BBS"},
    {"DorInfoOfElevenLines",
     [](DoorFolder& folder, DoorDef& def) {
       def.dropFilePath = "DORINFO1.DEF";
       folder.WriteDoorDef(def);
       // One line short of the 12 that a DORINFOx.DEF file has.
       folder.WriteLines("DORINFO1.DEF", NumberedLines("DORINFO", 11));
     },
     "ERRROR WITH DORINFOx.DEF FILE DORINFO1.DEF"},
    {"MessageFileWithoutTheNodesRecord",
     [](DoorFolder& folder, DoorDef& def) {
       def.dropFilePath = "MESSAGES";
       folder.WriteDoorDef(def);
       // Exactly one 128-byte record, while this node's is record 2, at bytes 128 to 255.
       folder.Write("MESSAGES", std::string(128, ' '));
     },
     "ERRROR WITH RBBS's MESSAGE FILE MESSAGES"},
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const ReportCase& c, std::ostream* out) { *out << c.name; }

class StartupReport : public DoorCallTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(StartupReport, ShowsTheReportOnTheConsoleOnlyAndEnds) {
  GetParam().prepare(folder, def);
  Launch(DoorLaunch{});
  EXPECT_EQ(door->AwaitExit(), kErrorStatus) << door->Report();
  EXPECT_TRUE(door->Console().Shows(GetParam().report)) << door->Report();
  EXPECT_EQ(door->Received(), "");
  // These failures leave no log, unlike the short DOOR.DEF in ErrorLog.
  EXPECT_FALSE(folder.Exists("ERRORS.DOR"));
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Failures, StartupReport, ::testing::ValuesIn(kReportCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct LogCase {
  const char* name;
  // When empty, no ERRORS.DOR is written beforehand and the door has to create it.
  std::string earlierLog;
};

// ALogLineThatDoesNotFitIsLeftOutWhole takes its earlier log from index 1, so keep the filled log
// second.
const LogCase kLogCases[] = {
    {"NewLog", ""},
    {"ExistingLogKeepsItsLines",
     "Error > 53 File >TUNX Reader Date >03-03-1991 16:25:03\r\n"
     "Error > 61 File >TUNX Reader Date >12-31-1999 23:59:59\r\n"},
};

void PrintTo(const LogCase& c, std::ostream* out) { *out << c.name; }

class ErrorLog : public DoorCallTest, public ::testing::WithParamInterface<LogCase> {};

TEST_P(ErrorLog, ADoorDefOfFiveItemsLogsCode62AndEnds) {
  const std::string& earlier = GetParam().earlierLog;
  if (!earlier.empty()) folder.Write("ERRORS.DOR", earlier);
  std::vector<std::string> items = def.Items();
  // Keeps items 1 to 5 of 7, so item 6 is the first one missing.
  items.resize(5);
  folder.WriteLines("DOOR.DEF", items);
  folder.WriteSysDropFile(sys);
  Launch(DoorLaunch{});
  EXPECT_EQ(door->AwaitExit(), kErrorStatus) << door->Report();
  EXPECT_EQ(door->Received(), "");

  char date[16];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(date, sizeof date, "%m-%d-%Y", &local);
  // The time of day can't be known in advance, so SameStream accepts any digit in its six places;
  // the date is compared exactly.
  const std::string digits2(2, expected::kAnyDigit);
  const std::string line = std::string("Error > 62 File >TUNX Reader Date >") + date + " " +
                           digits2 + ":" + digits2 + ":" + digits2 + "\r\n";
  // Comparing the whole file shows that the old lines stay and just one is added.
  EXPECT_TRUE(SameStream(folder.Read("ERRORS.DOR"), earlier + line));
}

// At the file-size limit the log line is left out whole, never cut, and the door still
// ends with its error status rather than being killed by SIGXFSZ.
TEST_F(DoorCallTest, ALogLineThatDoesNotFitIsLeftOutWhole) {
  const std::string earlier = kLogCases[1].earlierLog;
  // A log line is 56 bytes and the earlier log 112, so the limits are 112 and 122 where 168 are
  // needed. With 10 bytes of room, a cut line would leave "Error > 62" behind.
  for (const std::size_t room : {std::size_t{0}, std::size_t{10}}) {
    SCOPED_TRACE(room);
    // Written anew each round so that both start from the same 112 bytes.
    folder.Write("ERRORS.DOR", earlier);
    std::vector<std::string> items = def.Items();
    items.resize(5);
    folder.WriteLines("DOOR.DEF", items);
    DoorLaunch launch;
    launch.limits = {{RLIMIT_FSIZE, earlier.size() + room}};
    Launch(launch);
    EXPECT_EQ(door->AwaitExit(), kErrorStatus) << door->Report();
    EXPECT_EQ(folder.Read("ERRORS.DOR"), earlier);
  }
}

// With no descriptors to spare for the signals' wake-up pipe the door could not be stopped
// cleanly, so it does not start.
TEST_F(DoorCallTest, ADoorThatCannotSetUpItsStopSignalsSaysSoAndEnds) {
  folder.WriteDoorDef(def);
  folder.WriteSysDropFile(sys);
  DoorLaunch launch;
  launch.line = CallerLine::kStdioPipes;
  // Allows descriptors 0 to 3. Standard input, output and error take three, leaving one where a
  // pipe needs two.
  launch.limits = {{RLIMIT_NOFILE, 4}};
  Launch(launch);
  EXPECT_EQ(door->AwaitExit(), kErrorStatus) << door->Report();
  EXPECT_EQ(door->Received(), "");
  EXPECT_NE(door->ErrorOutput().find("stop signals"), std::string::npos) << door->Report();
}

INSTANTIATE_TEST_SUITE_P(Logs, ErrorLog, ::testing::ValuesIn(kLogCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tunx::e2e

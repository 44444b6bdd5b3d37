#include "startup/door_check.h"

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fakes/door_test.h"
#include "platform/files.h"
#include "unit/drop_file_test.h"

namespace tunx::testing {
namespace {

// A DOOR.DEF and a 31-line .SYS drop file, as a case changes them.
struct Folder {
  std::string port = "COM1";
  std::string inactivity = "5";
  std::string speed = "19200";
  std::string dataBits = "8";
  std::string name = "JOHN DOE";
  std::string graphics = "GR";
};

struct CheckCase {
  const char* name;
  std::function<void(Folder&, FakePlatform&)> prepare;
  // Lines the check prints, among others; the status it ends with.
  std::vector<std::string> lines;
  int status = 0;
  // The open text the port is probed with; empty: the port is not looked at.
  std::string probed = "COM1:19200,N,8,1,CS,DS,CD";
};

const CheckCase kCheckCases[] = {
    {"RemoteInColour", [](Folder&, FakePlatform&) {},
     {"caller: John Doe", "speed: 19200", "line settings: 8 data bits, no parity, 1 stop bit",
      "graphics: ANSI colour", "snoop: on", "call: remote",
      "port: COM1, the device /dev/ttyS0, which opens", "a call would start"}},
    {"SevenBitLine",
     [](Folder& f, FakePlatform&) {
       f.dataBits = "7";
       f.graphics = "NG";
     },
     {"line settings: 7 data bits, even parity, 1 stop bit", "graphics: plain text"},
     0,
     "COM1:19200,E,7,1,CS,DS,CD"},
    {"AskedAboutColour", [](Folder& f, FakePlatform&) { f.graphics = "NG"; },
     {"graphics: plain text, or colour when the caller answers Y to the colour question"}},
    {"TheSysop", [](Folder& f, FakePlatform&) { f.name = "Sysop"; },
     {"caller: Hal Vantrose (the sysop)",
      "call: remote, or local when the line has no carrier (the sysop)"}},
    {"LocalBySpeed", [](Folder& f, FakePlatform&) { f.speed = "0"; },
     {"call: local, the caller's speed is below 1", "a call would start"},
     0,
     ""},
    {"LocalWorkstation", [](Folder& f, FakePlatform&) { f.port = "COM0"; },
     {"call: local, DOOR.DEF's port is COM0 (local workstation mode)"},
     0,
     ""},
    {"PortInUse",
     [](Folder&, FakePlatform& host) {
       host.line.probe = {false, "/dev/ttyS0: in use by another program (pid 42)"};
     },
     {"ERRROR WITH RBBS's MESSAGE FILE PCBOARD.SYS",
      "/dev/ttyS0: in use by another program (pid 42)", "a call would not start"},
     4},
    {"InactivityThatIsNoNumber", [](Folder& f, FakePlatform&) { f.inactivity = "five"; },
     {"DOOR.DEF item 6 (the inactivity minutes): five",
      "DOOR.DEF item 6 (the inactivity minutes): \"five\" is not a number and counts as 0",
      "a call would not start"},
     4},
    // A file that is no regular file is looked at, never opened: a FIFO would hold the
    // check up.
    {"ReviewFilesThatAreNoFiles",
     [](Folder&, FakePlatform& host) {
       std::filesystem::create_directory(host.Folder() + "/TUNX1.TXT");
       ASSERT_EQ(mkfifo((host.Folder() + "/TUNX2.TXT").c_str(), 0644), 0);
       host.WriteFile("TUNX3.TXT", "REVIEW\r\n");
     },
     {"warning: TUNX1.TXT cannot be read by user " + UserName(),
      "warning: TUNX2.TXT cannot be read by user " + UserName(), "review files: 1 of 19 there",
      "a call would start"}},
    {"ErrorLogThere", [](Folder&, FakePlatform& host) { host.WriteFile("ERRORS.DOR", ""); },
     {"ERRORS.DOR: writable", "a call would start"}},
};

void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }

class DoorCheckTest : public DoorTest, public ::testing::WithParamInterface<CheckCase> {
 protected:
  // Runs the check; returns its status and keeps what it printed.
  int Check() {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    const int status = RunCheck(host->platform, out);
    std::fclose(out);
    printed.assign(text, size);
    std::free(text);
    return status;
  }

  std::string printed;
};

TEST_P(DoorCheckTest, SaysWhatTheCallWouldUse) {
  Folder folder;
  GetParam().prepare(folder, *host);
  host->WriteFile("DOOR.DEF", "Hal\r\nVantrose\r\nPCBOARD.SYS\r\n" + folder.port +
                                  "\r\nNight Owl BBS\r\n" + folder.inactivity + "\r\n60\r\n");
  host->WriteFile("PCBOARD.SYS",
                  DropLines({{2, folder.speed}, {3, folder.dataBits}, {10, folder.name},
                             {20, folder.graphics}},
                            31));
  EXPECT_EQ(Check(), GetParam().status) << printed;
  for (const std::string& line : GetParam().lines) {
    EXPECT_NE(printed.find(line + "\n"), std::string::npos) << line << " in:\n" << printed;
  }
  EXPECT_EQ(host->line.probedText, GetParam().probed);
  EXPECT_EQ(host->line.opens, 0);
  EXPECT_EQ(host->line.sent, "");
  EXPECT_TRUE(host->uart.writes.empty()) << "no modem line is driven";
}

INSTANTIATE_TEST_SUITE_P(Folders, DoorCheckTest, ::testing::ValuesIn(kCheckCases),
                         [](const auto& info) { return std::string(info.param.name); });

using DoorCheckAlone = DoorCheckTest;

// A command tail the door cannot take stops the check before DOOR.DEF is read: it lists no
// DOOR.DEF items it never read.
TEST_F(DoorCheckAlone, ATailThatStopsTheStartListsNoDoorDef) {
  host->platform.commandTail = "1E99";
  EXPECT_EQ(Check(), 4) << printed;
  EXPECT_EQ(printed.find("DOOR.DEF item"), std::string::npos) << printed;
  EXPECT_NE(printed.find("\nOVERFLOW\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("a call would not start\n"), std::string::npos) << printed;
}

// The door logs only to a regular file: a folder or a FIFO named ERRORS.DOR is no log,
// whatever its modes say.
TEST_F(DoorCheckAlone, AnErrorLogThatIsNoRegularFileCannotBeWritten) {
  const std::string log = host->Folder() + "/ERRORS.DOR";
  const std::function<int()> makers[] = {
      [&] { return mkdir(log.c_str(), 0777); },
      [&] { return mkfifo(log.c_str(), 0666); },
  };
  for (const auto& make : makers) {
    ASSERT_EQ(make(), 0);
    Check();
    EXPECT_NE(printed.find("warning: ERRORS.DOR cannot be written: not a regular file\n"),
              std::string::npos)
        << printed;
    ASSERT_EQ(remove(log.c_str()), 0);
  }
}

}  // namespace
}  // namespace tunx::testing

/*
 * Runs calls from a DOOR32.SYS drop file, whose first line says whether the caller is local, on a
 * serial port or on a socket the BBS hands over. Door32 builds the file's text, and the fixture
 * runs the call with it. One table checks the fields and the line opened for good files, another
 * the report for bad ones. The rest covers a port that leads to TCP and the choice of reader by
 * file name.
 */
#include <optional>
#include <string>
#include <vector>

#include "startup/door32_drop_file.h"
#include "startup/drop_file.h"
#include "support/environment_variable.h"
#include "unit/drop_file_test.h"

namespace tunx::testing {
namespace {

// The eleven lines: comm type, handle, speed, BBS, record, name, alias, security, minutes
// left, emulation, node.
std::string Door32(const std::string& commType, const std::string& handle, const std::string& speed,
                   const std::string& name = "JOHN DOE", const std::string& emulation = "1",
                   int lineCount = 11) {
  // In file order. The arguments fill the lines that matter to the cases; the others are fixed.
  const std::vector<std::string> lines = {commType, handle, speed, "Night Owl BBS 2.1", "12", name,
                                          "Johnny", "50", "45", emulation, "1"};
  std::string file;
  // A lower lineCount cuts lines off the end. It must not go above 11, or the loop reads past the
  // vector.
  for (int n = 0; n < lineCount; ++n) file += lines[n] + "\r\n";
  return file;
}

constexpr int kSocket = 7;

// Makes descriptors 0 and 7 sockets to the fake line, so that any other number is refused.
class Door32Test : public DropFileTest {
 protected:
  // Descriptor 0 too: a BBS may hand the caller over as the door's standard input.
  Door32Test() { host->line.sockets = {0, kSocket}; }
  std::optional<ExitStatus> Call(const std::string& file, const std::string& name = "DOOR32.SYS") {
    // The base class must be named: its Call takes the name first, and without the qualifier this
    // method would call itself.
    return DropFileTest::Call(name, file);
  }
};

struct FieldsCase {
  const char* name;
  std::string file;
  std::string openText;  // empty: a local call, nothing opened
  std::string connectSpeed;
  std::string callerName;
  float graphicsMode;
  // The port the UART is attached to after the call: the socket's name when one was handed over,
  // otherwise still COM1.
  std::string uartPort;
};

void PrintTo(const FieldsCase& c, std::ostream* out) { *out << c.name; }

class Door32FieldsTest : public Door32Test, public ::testing::WithParamInterface<FieldsCase> {};

TEST_P(Door32FieldsTest, SetsTheFieldsOfItsCall) {
  const FieldsCase& c = GetParam();
  // Set before the call, so that a socket call has to move it and a serial or local call has to
  // leave it alone.
  host->uart.attached = "COM1";
  EXPECT_EQ(Call(c.file), ExitStatus::kReturnedToBbs);
  EXPECT_EQ(host->line.openText, c.openText);
  // An empty open text stands for a local call, so one field gives both expectations.
  EXPECT_EQ(state.localMode, c.openText.empty());
  EXPECT_EQ(state.connectSpeed, c.connectSpeed);
  EXPECT_EQ(state.callerName, c.callerName);
  EXPECT_EQ(state.graphicsMode, c.graphicsMode);
  EXPECT_EQ(state.eightBitLine, kEightBitLine);
  EXPECT_TRUE(state.snoopOn);
  EXPECT_EQ(host->uart.attached, c.uartPort);
  EXPECT_FALSE(host->files.IsOpen(DropFile()));
}

INSTANTIATE_TEST_SUITE_P(
    Files, Door32FieldsTest,
    ::testing::Values(
        FieldsCase{"TelnetOnTheBbsSocket", Door32("2", "7", "38400"), "SOCKET7:38400,N,8,1,CS,DS,CD",
                   "38400", "JOHN DOE   ", kGraphicsColor, "SOCKET7"},
        FieldsCase{"SocketWithoutASpeed", Door32("2", " 7 ", "0"), "SOCKET7:38400,N,8,1,CS,DS,CD",
                   "38400", "JOHN DOE   ", kGraphicsColor, "SOCKET7"},
        FieldsCase{"SocketAtASpeedNoSerialPortHas", Door32(" 2", "7", "33600", "ANN LEE", "0"),
                   "SOCKET7:33600,N,8,1,CS,DS,CD", "33600", "ANN LEE   ", kGraphicsPlain, "SOCKET7"},
        FieldsCase{"SocketOnStandardInput", Door32("2", "0", "38400"),
                   "SOCKET0:38400,N,8,1,CS,DS,CD", "38400", "JOHN DOE   ", kGraphicsColor,
                   "SOCKET0"},
        // The least speed a caller's line has; below it, the BBS wrote none.
        FieldsCase{"SocketAtASpeedOfOne", Door32("2", "7", "1"), "SOCKET7:1,N,8,1,CS,DS,CD", "1",
                   "JOHN DOE   ", kGraphicsColor, "SOCKET7"},
        FieldsCase{"SerialOnTheDoorDefPort", Door32("1", "3", "19200"), "COM1:19200,N,8,1,CS,DS,CD",
                   "19200", "JOHN DOE   ", kGraphicsColor, "COM1"},
        FieldsCase{"Local", Door32("0", "0", "38400"), "", "0", "JOHN DOE   ", kGraphicsColor, "COM1"},
        FieldsCase{"AvatarGetsAnsi", Door32("2", "7", "38400", "JOHN DOE", "2"),
                   "SOCKET7:38400,N,8,1,CS,DS,CD", "38400", "JOHN DOE   ", kGraphicsColor, "SOCKET7"},
        FieldsCase{"Ascii", Door32("2", "7", "38400", "JOHN DOE", "0"), "SOCKET7:38400,N,8,1,CS,DS,CD",
                   "38400", "JOHN DOE   ", kGraphicsPlain, "SOCKET7"},
        FieldsCase{"SysopIsTheSysop", Door32("0", "0", "0", "Sysop"), "", "0", "SYSOP   ",
                   kGraphicsColor, "COM1"}),
    [](const auto& info) { return std::string(info.param.name); });

struct FaultCase {
  const char* name;
  std::string file;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class Door32FaultTest : public Door32Test, public ::testing::WithParamInterface<FaultCase> {};

// A bad file must stop the call before the line is opened or a byte is sent, and no socket may be
// left in the state. The report has the wording of the .SYS reader, with this file's name, and the
// error log is not created.
TEST_P(Door32FaultTest, IsTheSysReadersReport) {
  EXPECT_EQ(Call(GetParam().file), ExitStatus::kError);
  EXPECT_TRUE(ScreenShows("ERROR WITH PCBoard.SYS FILE: DOOR32.SYS"));
  EXPECT_EQ(host->line.opens, 0);
  EXPECT_EQ(host->line.sent, "");
  EXPECT_TRUE(state.socketPort.empty());
  EXPECT_FALSE(host->FileExists("ERRORS.DOR"));
}

// Several texts would pass if they were converted carelessly. An empty descriptor must not count
// as 0, which is a socket here, nor an empty comm type as 0, a local call. "7x" must not be read
// as 7. 4294967303 is 2^32 + 7, so cut to 32 bits it would be 7, the valid socket.
INSTANTIATE_TEST_SUITE_P(
    Files, Door32FaultTest,
    ::testing::Values(FaultCase{"TenLines", Door32("2", "7", "38400", "JOHN DOE", "1", 10)},
                      FaultCase{"UnknownCommType", Door32("3", "7", "38400")},
                      FaultCase{"CommTypeNotANumber", Door32("TELNET", "7", "38400")},
                      FaultCase{"NoCommType", Door32("", "7", "38400")},
                      FaultCase{"DescriptorNotASocket", Door32("2", "8", "38400")},
                      FaultCase{"NoDescriptor", Door32("2", "", "38400")},
                      FaultCase{"NegativeDescriptor", Door32("2", "-7", "38400")},
                      FaultCase{"DescriptorWithMoreAfterIt", Door32("2", "7x", "38400")},
                      FaultCase{"DescriptorTooLarge", Door32("2", "4294967303", "38400")}),
    [](const auto& info) { return std::string(info.param.name); });

// A BBS that offers the caller at a TCP port of its own, where the door's port leads,
// writes no socket on line 2 (ENiGMA½ writes -1): the line is not needed and not looked at.
TEST_F(Door32Test, APortLeadingToATcpPortNeedsNoSocketOnLine2) {
  const support::EnvironmentVariable tcpCom1("TUNX_COM1", "tcp:localhost:4321");
  state.comPort = "COM1";
  host->uart.attached = "COM1";
  EXPECT_EQ(Call(Door32("2", "-1", "115200", "Jane Caller")), ExitStatus::kReturnedToBbs);
  EXPECT_EQ(host->line.openText, "COM1:115200,N,8,1,CS,DS,CD");
  // The caller is reached through COM1, so no socket port is recorded and the UART stays where it
  // was.
  EXPECT_TRUE(state.socketPort.empty());
  EXPECT_EQ(host->uart.attached, "COM1");
  EXPECT_EQ(state.callerName, "Jane Caller   ");
}

// What counts is the last part of the path, all in upper or all in lower case. "Door32.sys" mixes
// them and fails, and so does a folder called DOOR32.SYS with another file in it.
TEST(IsDoor32DropFile, TheNameInUpperOrLowerCaseInAnyFolder) {
  const struct {
    const char* path;
    bool door32;
  } cases[] = {
      {"DOOR32.SYS", true},          {"door32.sys", true},     {"/srv/bbs/node1/DOOR32.SYS", true},
      {"node2/door32.sys", true},    {"Door32.sys", false},    {"MYDOOR32.SYS", false},
      {"DOOR32.SYS/DOOR.SYS", false}, {"DOOR.SYS", false},     {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsDoor32DropFile(c.path), c.door32) << c.path;
}

TEST_F(Door32Test, TheDispatchSendsOnlyDoor32ToItsReader) {
  // Eleven lines are too few for the .SYS reader.
  EXPECT_EQ(Call(Door32("2", "7", "38400"), "Door32.sys"), ExitStatus::kError);
  // The same text under the name DOOR32.SYS lets the caller in, so the error here comes from the
  // mixed-case name alone.
  EXPECT_TRUE(ScreenShows("ERROR WITH PCBoard.SYS FILE: Door32.sys"));
}

}  // namespace
}  // namespace tunx::testing

#include <memory>
#include <string>
#include <vector>

#include "e2e/door_call_fixture.h"
#include "support/loopback_listener.h"

// A BBS that offers the caller at a TCP port of its own (ENiGMA½'s "io: socket"): the
// door's COM port leads there (TUNX_COM1=tcp:HOST:PORT), the door connects, and the two
// talk plain bytes until one of them closes the connection.
namespace tunx::e2e {
namespace {

using support::LoopbackListener;

constexpr int kCarrierLost = 1;
constexpr int kErrorEnd = 4;

class TcpPortCall : public DoorCallTest {
 protected:
  // The door started with its COM1 at `host` and the listener's port, the console on its
  // standard input and output.
  void StartAt(const std::string& host, int port = -1) {
    ASSERT_TRUE(bbs.Listening()) << "cannot listen on the loopback interface";
    folder.WriteDoorDef(def);
    DoorLaunch launch;
    launch.line = CallerLine::kTcpPort;
    launch.tcpListener = port < 0 ? bbs.Fd() : -1;
    launch.environment = {"TUNX_COM1=tcp:" + host + ":" +
                          std::to_string(port < 0 ? bbs.Port() : port)};
    Launch(launch);
  }

  LoopbackListener bbs;
};

// The DOOR32.SYS that ENiGMA½ writes for it: comm type 2 and no socket (-1) on line 2.
const std::vector<std::string> kEnigmaDoor32 = {"2",   "-1",          "115200", "Field Test BBS",
                                                "1",   "Jane Caller", "jane",   "10",
                                                "546", "1",           "1"};

TEST_F(TcpPortCall, AVisitThenTheBbsClosingTheConnectionIsAHangUp) {
  const std::vector<std::string> lines = {"caf\x82 \xFF end", "last line"};
  folder.WriteLines("TUNX1.TXT", lines);
  folder.WriteLines("door32.sys", kEnigmaDoor32);
  def.dropFilePath = "door32.sys";
  StartAt("127.0.0.1");
  CallerBytes expected(true);
  ASSERT_NO_FATAL_FAILURE(ReachMenu(expected));
  ASSERT_NO_FATAL_FAILURE(ExpectPage("1\r", lines, 0, lines.size(), expected));
  // Plain bytes: byte 255 arrives once.
  EXPECT_NE(door->Received().find("caf\x82 \xFF end\r"), std::string::npos);
  ASSERT_NO_FATAL_FAILURE(ExpectMenuAfter("q\r", expected));

  door->HangUp();
  EXPECT_EQ(door->AwaitExit(), kCarrierLost) << door->Report();
  EXPECT_TRUE(door->Console().Shows("(**CARRIER DROPPED**)")) << door->Report();
  EXPECT_FALSE(folder.Exists("ERRORS.DOR"));
}

// With DOOR.SYS the port is the COM port as ever, and the host may be a name: a whole
// visit through it, back to the BBS. (That the door closes the connection it made is the
// line's own test.)
TEST_F(TcpPortCall, WithDoorSysTheComPortLeadsToAHostByName) {
  folder.WriteSysDropFile(sys);
  StartAt("localhost");
  CallerBytes expected(true);
  ASSERT_NO_FATAL_FAILURE(ReachMenu(expected));
  ReturnToBbs(expected, def.bbsName);
}

// A port nobody listens at is a line that cannot be opened: the report of the line's
// set-up, the cause, and nothing else.
TEST_F(TcpPortCall, APortThatRefusesIsReportedWithItsCause) {
  folder.WriteSysDropFile(sys);
  const int closedPort = [] {
    const LoopbackListener gone;
    return gone.Port();
  }();
  StartAt("127.0.0.1", closedPort);
  EXPECT_EQ(door->AwaitExit(), kErrorEnd) << door->Report();
  const std::string port = std::to_string(closedPort);
  EXPECT_TRUE(door->Console().Shows("ERRROR WITH RBBS's MESSAGE FILE PCBOARD.SYS"))
      << door->Report();
  EXPECT_TRUE(door->Console().Shows("tcp:127.0.0.1:" + port +
                                    ": connection refused, nothing listens there"))
      << door->Report();
  EXPECT_FALSE(folder.Exists("ERRORS.DOR"));
}

}  // namespace
}  // namespace tunx::e2e

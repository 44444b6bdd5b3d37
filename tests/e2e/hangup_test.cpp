#include <signal.h>

#include <memory>
#include <string>

#include "e2e/door_call_fixture.h"
#include "support/loopback_listener.h"

namespace tunx::e2e {
namespace {

using support::LoopbackListener;

constexpr int kCarrierLost = 1;
constexpr Millis kHangUpEnd{1000};

enum class Moment { kAtTheMenu, kInTheMiddleOfAPage };

struct HangUpCase {
  const char* name;
  CallerLine line;
  Moment moment;
  // The hang-up arrives as SIGHUP, as it does to a door whose terminal the caller's
  // connection is (socat's setsid,ctty), rather than on the line.
  bool bySignal = false;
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
    {"TcpPortAtTheMenu", CallerLine::kTcpPort, Moment::kAtTheMenu},
    {"TcpPortInAPage", CallerLine::kTcpPort, Moment::kInTheMiddleOfAPage},
    {"SighupAtTheMenu", CallerLine::kSerialPty, Moment::kAtTheMenu, true},
    {"SighupInAPage", CallerLine::kSerialPty, Moment::kInTheMiddleOfAPage, true},
};

void PrintTo(const HangUpCase& c, std::ostream* out) { *out << c.name; }

// A call on any kind of line the door serves, with a review of four pages of long lines:
// far more than a pty, a pipe or a socket holds for a caller that does not read.
class CallOnAnyLine : public DoorCallTest {
 protected:
  void StartOn(CallerLine line) {
    folder.WriteLines("TUNX1.TXT", NumberedLines("TUNX1", 83, 4000));
    if (line == CallerLine::kSocket) {
      StartOnBbsSocket();
      return;
    }
    if (line != CallerLine::kSerialPty && line != CallerLine::kTcpPort) {
      def.comPort = line == CallerLine::kStdioSocket ? "TELNET" : "STDIO";
    }
    DoorLaunch launch;
    launch.line = line;
    launch.telnet = line == CallerLine::kStdioSocket;
    if (line == CallerLine::kTcpPort) {
      bbs = std::make_unique<LoopbackListener>();
      ASSERT_TRUE(bbs->Listening()) << "cannot listen on the loopback interface";
      launch.tcpListener = bbs->Fd();
      launch.environment = {"TUNX_COM1=tcp:127.0.0.1:" + std::to_string(bbs->Port())};
    }
    folder.WriteDoorDef(def);
    folder.WriteSysDropFile(sys);
    Launch(launch);
  }

  // Past the title to the menu.
  void ReachMenu() {
    door->AwaitCallerText("(Q)UIT");
    door->Send("c\r");
    door->AwaitCallerText(" SELECT A NUMBER ->");
  }

  // Into the review's pages, where the caller stops reading.
  void StopReadingInAPage() {
    door->Send("1;c;c;c\r");
    door->AwaitCallerText("TUNX1 line 3.");
    door->StopReading();
  }

  // The port a BBS offers the caller at, for a call on a TCP port.
  std::unique_ptr<LoopbackListener> bbs;
};

class HangUp : public CallOnAnyLine, public ::testing::WithParamInterface<HangUpCase> {};

TEST_P(HangUp, EndsTheDoorWithinASecondAsCarrierLost) {
  const HangUpCase& c = GetParam();
  StartOn(c.line);
  ReachMenu();
  if (c.moment == Moment::kInTheMiddleOfAPage) {
    StopReadingInAPage();
    // The door fills the line and then waits for room in it.
    ASSERT_FALSE(door->AwaitExit(Millis(300)).has_value()) << door->Report();
  }
  if (c.bySignal) {
    kill(door->Pid(), SIGHUP);
  } else {
    door->HangUp();
  }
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

// A caller who stops reading in the middle of a page but stays connected, on any kind of
// line (a pty, pipes, the BBS's socket or TCP port, telnet on stdio): the door's output
// gives way at the first of the call's deadlines, and the door ends as it does there.
struct StallCase {
  const char* name;
  const char* inactivityMinutes;
  const char* minutesAllowed;
  const char* message;
  int status;
  CallerLine line = CallerLine::kSerialPty;
};

const StallCase kStallCases[] = {
    {"AtTheInactivityDeadline", "0.05", "60", "NO INPUT IN 0.05 MINUTES! YOU'RE LOGGED OFF!", 2},
    {"AtTheTimeLimit", "5", "0.1", "TIME LIMIT EXCEEDED!", 3},
    {"StdioPipesAtTheInactivityDeadline", "0.05", "60", "", 2, CallerLine::kStdioPipes},
    {"BbsSocketAtTheTimeLimit", "5", "0.1", "TIME LIMIT EXCEEDED!", 3, CallerLine::kSocket},
    {"TelnetOnStdioAtTheTimeLimit", "5", "0.1", "", 3, CallerLine::kStdioSocket},
    {"TcpPortAtTheTimeLimit", "5", "0.1", "TIME LIMIT EXCEEDED!", 3, CallerLine::kTcpPort},
};

void PrintTo(const StallCase& c, std::ostream* out) { *out << c.name; }

class StalledCaller : public CallOnAnyLine, public ::testing::WithParamInterface<StallCase> {};

TEST_P(StalledCaller, GivesWayToTheCallsOwnDeadline) {
  const StallCase& c = GetParam();
  def.inactivityMinutes = c.inactivityMinutes;
  def.minutesAllowed = c.minutesAllowed;
  StartOn(c.line);
  ReachMenu();
  StopReadingInAPage();
  const std::optional<int> status = door->AwaitExit(Millis(20000));
  ASSERT_TRUE(status.has_value()) << "a caller who does not read holds the door\n"
                                  << door->Report();
  EXPECT_EQ(*status, c.status) << door->Report();
  if (door->HasConsole()) {
    EXPECT_TRUE(door->Console().Shows(c.message)) << door->Report();
  }
  EXPECT_FALSE(folder.Exists("ERRORS.DOR")) << folder.Read("ERRORS.DOR");
}

INSTANTIATE_TEST_SUITE_P(Lines, StalledCaller, ::testing::ValuesIn(kStallCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tunx::e2e

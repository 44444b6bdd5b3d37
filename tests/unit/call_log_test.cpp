#include "supervision/call_log.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "errors/error_trap.h"
#include "platform/error_report.h"
#include "reader/menu.h"
#include "startup/drop_file.h"
#include "supervision/force_off.h"
#include "terminal/line_input.h"
#include "unit/call_test.h"

namespace tunx::testing {
namespace {

// A connected call on COM1 that started at noon, its error trap installed.
class CallLogTest : public CallTest {
 protected:
  CallLogTest() {
    SetErrorHandler(ErrorTrap);
    state.connectSpeed = " 2400";
    state.callerFirstName = "John";
    state.callerLastName = "Doe";
    StartCallLog();
  }

  // The line's fields from `end=` on, for an end with this status.
  std::string EndFields(ExitStatus status) {
    const std::string line = CallLogLine(status);
    const std::size_t end = line.find("\tend=");
    return end == std::string::npos ? line : line.substr(end + 1);
  }
};

struct EndCase {
  const char* name;
  std::function<void(DoorState&, FakePlatform&)> end;
  const char* fields;
};

const EndCase kEndCases[] = {
    {"ReturnToTheBbs", [](auto&, auto&) { ReturnToBbs(); },
     "end=back to the BBS\tstatus=0"},
    {"CarrierLost",
     [](auto& state, auto& host) {
       host.uart.registers[state.modemStatusPort] = 0;
       CheckCarrier();
     },
     "end=carrier lost\tstatus=1"},
    {"HangUpSignal", [](auto&, auto&) { StopOnSignal(SIGHUP); },
     "end=carrier lost\tstatus=1"},
    {"Inactivity",
     [](auto& state, auto&) {
       state.inactivityMinutes = "1";
       AskLine();
     },
     "end=inactivity\tstatus=2"},
    {"TimeLimit",
     [](auto& state, auto&) { CheckTimeLimit(state.endTime + 1); },
     "end=time limit\tstatus=3"},
    {"ForcedOffBySysop",
     [](auto& state, auto& host) {
       host.keyboard.Type("0\r");
       ForceOffDialog();
       CheckTimeLimit(state.endTime + 1);
     },
     "end=forced off by the sysop\tstatus=3"},
    {"Sigterm", [](auto&, auto&) { StopOnSignal(SIGTERM); },
     "end=stopped by SIGTERM\tstatus=5"},
    {"Sigint", [](auto&, auto&) { StopOnSignal(SIGINT); },
     "end=stopped by SIGINT\tstatus=5"},
    {"ListedError", [](auto&, auto&) { ErrorTrap(ErrorCode::kOverflow); },
     "end=error 6\tstatus=4"},
    {"LoggedError", [](auto&, auto&) { ErrorTrap(ErrorCode::kInputPastEnd); },
     "end=error 62\tstatus=4"},
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class CallEnd : public CallLogTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(CallEnd, SaysHowTheCallEndedWithTheExitStatus) {
  const auto status = EndStatus([this] { GetParam().end(state, *host); });
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(EndFields(*status), GetParam().fields);
}

INSTANTIATE_TEST_SUITE_P(Ends, CallEnd, ::testing::ValuesIn(kEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A whole visit: two reviews, one of them missing and created empty, read again; the
// minutes from the start; a node from the command tail; every field in its place.
TEST_F(CallLogTest, AVisitGivesEveryFieldInItsPlace) {
  ParseCommandLine("7");
  host->WriteFile("TUNX1.TXT", "A REVIEW\r\n");
  host->clock.Set(12, 3, 30);
  host->keyboard.Type("1\rc\r7\rc\r1\rc\r20\r");
  ASSERT_EQ(EndStatus(RunMainMenu), ExitStatus::kReturnedToBbs);
  EXPECT_EQ(CallLogLine(ExitStatus::kReturnedToBbs),
            "start=1991-07-04 12:00:00\tnode=7\tcaller=John Doe\tline=COM1\tspeed=2400"
            "\tminutes=3.5\treviews=TUNX1.TXT TUNX7.TXT\tcreated=TUNX7.TXT"
            "\tend=back to the BBS\tstatus=0");
}

// The node is the one whose record of the message file the door reads: the nearest whole
// number, and a number past any file is the last record there can be.
TEST_F(CallLogTest, TheNodeIsTheOneWhoseRecordIsRead) {
  const struct {
    const char* tail;
    const char* node;
  } cases[] = {{"7", "node=7\t"}, {"2.6", "node=3\t"}, {"1E30", "node=9223372036854775806\t"}};
  for (const auto& c : cases) {
    ParseCommandLine(c.tail);
    EXPECT_NE(CallLogLine(ExitStatus::kReturnedToBbs).find(c.node), std::string::npos) << c.tail;
  }
}

// A call that never started: no caller yet, the drop file's report and the cause as
// notes, in order; a blank stands in for every control byte, so that fields and lines hold.
TEST_F(CallLogTest, ACallThatNeverStartedKeepsTheSysopsNotes) {
  state = DoorState{};
  host->clock.Set(23, 59, 50);
  StartCallLog();
  host->clock.seconds += 12;  // 00:00:02 the next day
  state.callerName = "EVE\tTAB\rCR";
  state.comPort = "COM2";
  host->screen.Note("ERROR WITH PCBoard.SYS FILE: PCBOARD.SYS");
  host->screen.Note("/dev/ttyS1: in use by another program");
  EXPECT_EQ(CallLogLine(ExitStatus::kError),
            "start=1991-07-04 23:59:50\tnode=\tcaller=EVE TAB CR\tline=COM2\tspeed="
            "\tminutes=0.2\treviews=\tcreated=\tend=error\tstatus=4"
            "\tnote=ERROR WITH PCBoard.SYS FILE: PCBOARD.SYS"
            "\tnote=/dev/ttyS1: in use by another program");
}

// A call that ends before the drop file's name is split logs the name as the drop file
// gave it, without the padding the door keeps after it.
TEST_F(CallLogTest, ACallerNameNotYetSplitIsLoggedWithoutItsPadding) {
  state = DoorState{};
  StartCallLog();
  TakeCallerNameLine("JOHN DOE");
  EXPECT_NE(CallLogLine(ExitStatus::kError).find("\tcaller=JOHN DOE\t"), std::string::npos)
      << CallLogLine(ExitStatus::kError);
}

// The line goes to TUNX.LOG with a Unix line end and to the system log at the level of
// the end; a log that refuses it is said once and changes nothing else.
TEST_F(CallLogTest, WritesTheLogAndTheSystemLogAndSaysOnceWhenTheLogRefuses) {
  WriteCallLog(ExitStatus::kReturnedToBbs);
  const std::string line = CallLogLine(ExitStatus::kReturnedToBbs);
  EXPECT_EQ(host->ReadFile("TUNX.LOG"), line + "\n");
  ASSERT_EQ(host->systemLog.sent.size(), 1U);
  EXPECT_EQ(host->systemLog.sent[0].first, line);
  EXPECT_EQ(host->systemLog.sent[0].second, LogLevel::kInfo);
  EXPECT_TRUE(host->screen.Notes().empty());

  std::filesystem::remove(host->Folder() + "/TUNX.LOG");
  std::filesystem::create_directory(host->Folder() + "/TUNX.LOG");
  host->systemLog.problem = "TUNX_SYSLOG=local9 names no syslog facility; user is used";
  WriteCallLog(ExitStatus::kError);
  const std::string refused = "TUNX.LOG: this call was not logged: Is a directory";
  ASSERT_EQ(host->screen.Notes().size(), 1U);
  EXPECT_EQ(host->screen.Notes()[0], refused);
  ASSERT_EQ(host->systemLog.sent.size(), 2U);
  EXPECT_TRUE(host->systemLog.sent[1].first.ends_with(
      "\tstatus=4\tnote=" + host->systemLog.problem + "\tnote=" + refused));
  EXPECT_EQ(host->systemLog.sent[1].second, LogLevel::kError);
}

// ERRORS.DOR that cannot take the line: the door ends as it would have, the sysop told why.
TEST_F(CallLogTest, AnErrorLogThatRefusesTheLineIsSaidAndTheCallEndsAsItWould) {
  std::filesystem::create_directory(host->Folder() + "/ERRORS.DOR");
  EXPECT_EQ(EndStatus([] { ErrorTrap(ErrorCode::kInputPastEnd); }), ExitStatus::kError);
  ASSERT_EQ(host->screen.Notes().size(), 1U);
  EXPECT_EQ(host->screen.Notes()[0], "ERRORS.DOR: this line was not logged: Is a directory");
  EXPECT_TRUE(DtrLowered());
}

}  // namespace
}  // namespace tunx::testing

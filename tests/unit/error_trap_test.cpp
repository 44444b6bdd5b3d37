/*
 * Feeds error codes to ErrorTrap and checks which way out it takes and what the caller, the local
 * screen, DTR and ERRORS.DOR show of it. Trap turns the exceptions into an Outcome and keeps the
 * end status for the test. Besides the code, the start-up stage and whether ConnectCaller ran
 * first decide if a failure is told to the caller, reported locally or logged. The log tests run
 * on a fixed clock so that the whole line can be compared.
 */
#include <cerrno>
#include <filesystem>
#include <string>

#include "errors/error_trap.h"
#include "expected/caller_bytes.h"
#include "unit/whole_call_test.h"

namespace tunx::testing {
namespace {

enum class Outcome { kPassedOver, kMainMenu, kEnded };

class ErrorTrapTest : public WholeCallTest {
 protected:
  // A plain return means the error was passed over; the two exceptions stand for the menu and the
  // end. Any other exception leaves Trap and fails the test.
  Outcome Trap(int code) {
    try {
      ErrorTrap(code);
      return Outcome::kPassedOver;
    } catch (const BackToMainMenu&) {
      return Outcome::kMainMenu;
    } catch (const ProgramEnd& end) {
      ended = end.status;
      return Outcome::kEnded;
    }
  }

  // Written only when ProgramEnd is caught. It starts at a status that no test here expects, so a
  // missing end cannot look like kError or kTimeLimit.
  ExitStatus ended = ExitStatus::kReturnedToBbs;
};

TEST_F(ErrorTrapTest, ADeviceErrorIsPassedOverInEveryStage) {
  ConnectCaller(false);
  for (StartupStage stage : {StartupStage::kNone, StartupStage::kConfiguration, StartupStage::kSysReader}) {
    state.startupStage = stage;
    EXPECT_EQ(Trap(ErrorCode::kDeviceIoError), Outcome::kPassedOver);
  }
  EXPECT_EQ(host->line.sent, "");
  EXPECT_EQ(host->screen.RowText(1), "");
  EXPECT_FALSE(host->FileExists("ERRORS.DOR"));
}

struct ListedCase {
  int code;
  std::string message;
  // Without the prompt the trap ends the call straight after the message and the answer plays no
  // part.
  bool pagePrompt;
  std::string answer;
  Outcome outcome;
};

void PrintTo(const ListedCase& c, std::ostream* out) { *out << "code " << c.code << " answered '" << c.answer << "'"; }

class ListedErrorTest : public ErrorTrapTest, public ::testing::WithParamInterface<ListedCase> {};

TEST_P(ListedErrorTest, TheCallerReadsTheMessageAndTheRowDecides) {
  ConnectCaller(false);
  const ListedCase& c = GetParam();
  // Enter is typed even for a row without a prompt; it must then stay unread, as the expected
  // bytes hold the message alone.
  host->keyboard.Type(c.answer + "\r");
  EXPECT_EQ(Trap(c.code), c.outcome);
  expected::CallerBytes bytes(false);
  bytes.Line(c.message);
  if (c.pagePrompt) bytes.PagePrompt().Typed(c.answer + "\r");
  EXPECT_EQ(host->line.sent, bytes.Bytes());
  // A listed error that ends the call leaves DTR raised, unlike a logged one, which lowers it to
  // drop the caller.
  EXPECT_EQ(DtrRaised(), c.outcome == Outcome::kEnded);
  EXPECT_FALSE(host->FileExists("ERRORS.DOR"));
}

using enum Outcome;
// For codes 5 and 70 the answer decides: c ends the call and q goes to the menu. Code 76 goes to
// the menu on either answer, and 6, 9 and 25 end without asking. The space before DEVICE TIMEOUT
// is part of the message.
INSTANTIATE_TEST_SUITE_P(
    Codes, ListedErrorTest,
    ::testing::Values(ListedCase{5, "ILLEGAL FUNCTION CALL", true, "c", kEnded},
                      ListedCase{5, "ILLEGAL FUNCTION CALL", true, "q", kMainMenu},
                      ListedCase{6, "OVERFLOW", false, "", kEnded},
                      ListedCase{9, "SUBSCRIPT OUT OF RANGE", false, "", kEnded},
                      ListedCase{11, "DIVISION BY ZERO", true, "c", kMainMenu},
                      ListedCase{24, " DEVICE TIMEOUT", true, "c", kMainMenu},
                      ListedCase{25, "DEVICE FAULT", false, "", kEnded},
                      ListedCase{27, "OUT OF PAPER", true, "c", kMainMenu},
                      ListedCase{52, "BAD FILE NAME OR NUMBER", true, "c", kMainMenu},
                      ListedCase{53, "FILE NOT FOUND", true, "c", kMainMenu},
                      ListedCase{54, "BAD FILE MODE", true, "c", kMainMenu},
                      ListedCase{55, "FILE ALREADY OPEN", true, "c", kMainMenu},
                      ListedCase{58, "FILE ALREADY EXISTS", true, "c", kMainMenu},
                      ListedCase{70, "PERMISSION DENIED", true, "C", kEnded},
                      ListedCase{70, "PERMISSION DENIED", true, "Q", kMainMenu},
                      ListedCase{71, "DISK NOT READY", true, "c", kMainMenu},
                      ListedCase{75, "PATH/FILE ACCESS ERROR", true, "c", kMainMenu},
                      ListedCase{76, "PATH NOT FOUND", true, "c", kMainMenu},
                      ListedCase{76, "PATH NOT FOUND", true, "q", kMainMenu}));

struct StageCase {
  StartupStage stage;
  int code;
  std::string report;
};

class StageReportTest : public ErrorTrapTest, public ::testing::WithParamInterface<StageCase> {};

// No caller is connected, and the stage picks the report: code 53 gives the DEF file's text in one
// stage and the CALLINFO.BBS text in another. The drop file's path is set for every row, though
// the DEF report does not show it.
TEST_P(StageReportTest, AStartUpFailureIsReportedLocallyAndEnds) {
  state.dropFilePath = "C:\\PCB\\DROP";
  state.startupStage = GetParam().stage;
  EXPECT_EQ(Trap(GetParam().code), Outcome::kEnded);
  EXPECT_TRUE(ScreenShows(GetParam().report));
  EXPECT_EQ(host->line.sent, "");
  EXPECT_TRUE(DtrRaised());
  EXPECT_FALSE(host->FileExists("ERRORS.DOR"));
}

INSTANTIATE_TEST_SUITE_P(
    Stages, StageReportTest,
    ::testing::Values(StageCase{StartupStage::kConfiguration, 53, "ERROR WITH DOOR's DEF FILE"},
                      StageCase{StartupStage::kSysReader, 62, "ERROR WITH PCBoard.SYS FILE: C:\\PCB\\DROP"},
                      StageCase{StartupStage::kCallInfoReader, 53,
                                "ERROR WITH WILDCAT'S CALLINFO.BBS FILE C:\\PCB\\DROP"},
                      StageCase{StartupStage::kDorInfoReader, 76, "ERRROR WITH DORINFOx.DEF FILE C:\\PCB\\DROP"},
                      StageCase{StartupStage::kMessageFileAndLink, 6,
                                "ERRROR WITH RBBS's MESSAGE FILE C:\\PCB\\DROP"}));

// The time and date must agree with the clock set in ErrorLogTest, and 62 is the number logged for
// kInputPastEnd.
constexpr char kLogLine[] = "Error > 62 File >TUNX Reader Date >03-03-1991 16:25:03";

class ErrorLogTest : public ErrorTrapTest {
 protected:
  ErrorLogTest() {
    host->clock.Set(16, 25, 3);
    host->clock.date = "03-03-1991";
  }
};

TEST_F(ErrorLogTest, AnUnlistedCodeIsShownLoggedAndEndsTheCall) {
  ConnectCaller(false);
  EXPECT_EQ(Trap(ErrorCode::kInputPastEnd), Outcome::kEnded);
  EXPECT_EQ(ended, ExitStatus::kError);
  EXPECT_EQ(host->line.sent, std::string(kLogLine) + "\r\n");
  EXPECT_EQ(host->ReadFile("ERRORS.DOR"), std::string(kLogLine) + "\r\n");
  EXPECT_FALSE(host->line.IsOpen());
  EXPECT_TRUE(DtrLowered()) << "a logged error logs the caller off: the modem drops them";
}

TEST_F(ErrorLogTest, AnExistingLogKeepsItsLines) {
  ConnectCaller(false);
  // The older line must come back unchanged ahead of the new one, which a log opened by truncating
  // would lose.
  host->WriteFile("ERRORS.DOR", "Error > 99 File >TUNX Reader Date >01-01-1991 00:00:01\r\n");
  Trap(ErrorCode::kInputPastEnd);
  EXPECT_EQ(host->ReadFile("ERRORS.DOR"),
            "Error > 99 File >TUNX Reader Date >01-01-1991 00:00:01\r\n" + std::string(kLogLine) + "\r\n");
}

TEST_F(ErrorLogTest, BeforeTheLinkIsOpenTheLogLineIsShownLocallyAndWritten) {
  EXPECT_EQ(Trap(ErrorCode::kInputPastEnd), Outcome::kEnded);
  EXPECT_EQ(ended, ExitStatus::kError);
  EXPECT_TRUE(ScreenShows(kLogLine));
  EXPECT_EQ(host->ReadFile("ERRORS.DOR"), std::string(kLogLine) + "\r\n");
  EXPECT_EQ(host->line.sent, "");
}

// In the configuration stage code 53 brings the DEF file report, but code 76 keeps its own
// message. With a caller connected 76 would lead to the menu; here it ends the call.
TEST_F(ErrorTrapTest, BeforeTheLinkIsOpenAListedCodeIsShownLocallyAndEnds) {
  state.startupStage = StartupStage::kConfiguration;
  EXPECT_EQ(Trap(ErrorCode::kPathNotFound), Outcome::kEnded);
  EXPECT_TRUE(ScreenShows("PATH NOT FOUND"));
  EXPECT_EQ(host->line.sent, "");
  EXPECT_TRUE(DtrRaised());
  EXPECT_FALSE(host->FileExists("ERRORS.DOR"));
}

TEST_F(ErrorLogTest, TheTimeLimitWhileTheLineIsShownStillLeavesItInTheLog) {
  ConnectCaller(false);
  // The end of the call is already 10 seconds past, so sending the log line itself runs into the
  // time limit. The status becomes kTimeLimit, yet the entry must still reach the file.
  state.endTime = static_cast<float>(host->clock.seconds - 10);
  EXPECT_EQ(Trap(ErrorCode::kInputPastEnd), Outcome::kEnded);
  EXPECT_EQ(ended, ExitStatus::kTimeLimit);
  EXPECT_EQ(host->line.sent, std::string(kLogLine) + "\r\nTIME LIMIT EXCEEDED!\r\n");
  EXPECT_EQ(host->ReadFile("ERRORS.DOR"), std::string(kLogLine) + "\r\n");
}

TEST_F(ErrorLogTest, ARefusedLogEndsTheCallWithoutASecondReport) {
  ConnectCaller(false);
  // A directory of that name makes opening the log fail, which raises a second error while the
  // first is still being handled.
  std::filesystem::create_directory(std::filesystem::path(host->Folder()) / "ERRORS.DOR");
  EXPECT_EQ(Trap(ErrorCode::kInputPastEnd), Outcome::kEnded);
  EXPECT_EQ(ended, ExitStatus::kError);
  EXPECT_EQ(host->line.sent, std::string(kLogLine) + "\r\n");
  EXPECT_TRUE(DtrLowered()) << "the caller is logged off all the same";
}

// A failure that no message of the table fits is logged with a code of its own and ends the
// call.
TEST_F(ErrorLogTest, AFailureTheTableHasNoMessageForIsLogged) {
  ConnectCaller(false);
  std::string log;
  // Each round appends one line, so the file is compared with all the lines so far. The first
  // logged error closes the caller's line, so the later rounds check only the status and the log.
  for (int err : {EFBIG, EOVERFLOW, EINVAL, ENOMEM, ETXTBSY, ESPIPE, ECONNRESET}) {
    const int code = ErrorCodeForErrno(err);
    EXPECT_EQ(Trap(code), Outcome::kEnded) << "errno " << err;
    EXPECT_EQ(ended, ExitStatus::kError) << "errno " << err;
    log += "Error > " + std::to_string(code) + " File >TUNX Reader Date >03-03-1991 16:25:03\r\n";
    EXPECT_EQ(host->ReadFile("ERRORS.DOR"), log) << "errno " << err;
  }
}

TEST_F(ErrorTrapTest, AFailureInsideTheTrapEndsAtOnceAndTheTrapWorksAgainAfter) {
  ConnectCaller(false);
  // No key is waiting, so the trap stops at its page prompt and the second error strikes there. It
  // must end the call without showing its own message or writing a log.
  AtFirstWait([] { ReportError(ErrorCode::kPathNotFound); });
  EXPECT_EQ(Trap(ErrorCode::kDiskNotReady), Outcome::kEnded);
  EXPECT_EQ(ended, ExitStatus::kError);
  EXPECT_EQ(Count(host->line.sent, "DISK NOT READY"), 1);
  EXPECT_EQ(Count(host->line.sent, "PATH NOT FOUND"), 0);
  EXPECT_FALSE(host->FileExists("ERRORS.DOR"));

  // The same code now reaches the menu as in the table, so the mark that the trap is busy must be
  // cleared even when it is left by an exception.
  host->keyboard.Type("c\r");
  EXPECT_EQ(Trap(ErrorCode::kDiskNotReady), Outcome::kMainMenu);
}

}  // namespace
}  // namespace tunx::testing

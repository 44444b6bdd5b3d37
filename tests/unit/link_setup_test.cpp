/*
 * Takes a call from the state a drop file leaves to its end and checks what the start decided.
 * SetUpLink settles whether the call is local, splits the caller's name, opens the line if there
 * is one and goes on to the title screen and the menu. It runs until the call exits, so keys for
 * the later prompts are queued beforehand or typed from a hook at the first wait. Tests change
 * single fields of the fixture's state before the run. The last part checks SplitCallerName and
 * CapitaliseName by themselves.
 */
#include <string>
#include <string_view>
#include <vector>

#include "fakes/door_test.h"
#include "startup/link_setup.h"
#include "terminal/line_input.h"
#include "unit/whole_call_test.h"

namespace tunx::testing {
namespace {

// A drop file's reader has filled in a remote caller who asked for colour.
class LinkSetupTest : public WholeCallTest {
 protected:
  // The blanks after the name matter: the last name ends at a double blank. Colour is already on,
  // so the colour question is skipped unless a test changes graphicsMode.
  LinkSetupTest() {
    state.callerName = "JOHN DOE   ";
    state.connectSpeed = "2400";
    state.eightBitLine = kEightBitLine;
    state.graphicsMode = kGraphicsColor;
    state.snoopOn = true;
    state.startupStage = StartupStage::kSysReader;
  }

  // Through the title and the menu back to the BBS, whether or not colour is asked.
  std::optional<ExitStatus> RunCall() {
    // The first Enter answers the colour question; if that is not asked, the title's page prompt
    // takes it as no answer and asks again. Then q leaves the title and 20 leaves the menu.
    host->keyboard.Type("\rq\r20\r");
    return EndStatus(SetUpLink);
  }
};

TEST_F(LinkSetupTest, OpensTheLineAndGoesOnToTheReader) {
  // Single digits show that startTime pads hours, minutes and seconds with a zero.
  host->clock.Set(9, 8, 7);
  EXPECT_EQ(RunCall(), ExitStatus::kReturnedToBbs);
  EXPECT_EQ(host->line.openText, "COM1:2400,N,8,1,CS,DS,CD");
  EXPECT_FALSE(state.localMode);
  EXPECT_EQ(state.callerFirstName, "John");
  EXPECT_EQ(state.callerLastName, "Doe");
  EXPECT_EQ(state.startTime, "09:08:07");
  EXPECT_EQ(state.startupStage, StartupStage::kNone);
  EXPECT_EQ(state.warnMinutes, 5);
  EXPECT_EQ(state.carriageReturn, "\r");
  EXPECT_EQ(state.lineFeed, "\n");
  EXPECT_EQ(state.localEraseSequence, "\x1d \x1d");
  EXPECT_EQ(state.remoteEraseSequence, "\b \b");
  EXPECT_EQ(state.ansiReset, "\x1b[0m");
  EXPECT_TRUE(state.sendLineFeeds);
  EXPECT_NE(host->line.sent.find("The Tunexa Reader"), std::string::npos);
}

// Before the first prompt the caller's silence counts from the start of the call, and
// output the caller does not take gives way to it or to the time limit.
TEST_F(LinkSetupTest, TheCallsDeadlinesHoldFromItsFirstOutput) {
  std::optional<float> deadlineAtFirstOutput;
  host->line.onWrite = [&](std::string_view) {
    // Later prompts move inputDeadline, so only the value at the first write is kept.
    if (!deadlineAtFirstOutput) deadlineAtFirstOutput = state.inputDeadline;
  };
  const std::int64_t start = host->clock.seconds;
  EXPECT_EQ(RunCall(), ExitStatus::kReturnedToBbs);
  EXPECT_EQ(deadlineAtFirstOutput, static_cast<float>(start + 300));
  // The line holds the function and not a fixed second, so it can follow deadlines that change
  // during the call.
  EXPECT_EQ(host->line.deadline, &OutputDeadlineSecond);
}

// A lockedSpeed of 0 means that none is set and connectSpeed goes into the open text. With a
// locked speed the text has a blank after the colon.
struct SpeedCase {
  float lockedSpeed;
  std::string connectSpeed;
  std::string openText;  // empty: a local call
};

class LinkSpeedTest : public LinkSetupTest, public ::testing::WithParamInterface<SpeedCase> {};

// The call's exit status is ignored here, because local and remote cases are told apart by the
// mode and the number of opens.
TEST_P(LinkSpeedTest, TheSpeedDecidesPortAndLocalMode) {
  state.lockedSpeed = GetParam().lockedSpeed;
  state.connectSpeed = GetParam().connectSpeed;
  RunCall();
  const bool local = GetParam().openText.empty();
  EXPECT_EQ(state.localMode, local);
  EXPECT_EQ(host->line.opens, local ? 0 : 1);
  if (!local) {
    EXPECT_EQ(host->line.openText, GetParam().openText);
  }
}

// A speed of "0", "LOCAL" or nothing makes the call local, and a locked speed does not change
// that. For a remote caller 19200 replaces the 300 he connected with.
INSTANTIATE_TEST_SUITE_P(Speeds, LinkSpeedTest,
                         ::testing::Values(SpeedCase{19200, "300", "COM1: 19200,N,8,1,CS,DS,CD"},
                                           SpeedCase{19200, "0", ""}, SpeedCase{0, "0", ""},
                                           SpeedCase{0, "LOCAL", ""}, SpeedCase{0, "", ""},
                                           SpeedCase{0, "300", "COM1:300,N,8,1,CS,DS,CD"}));

TEST_F(LinkSetupTest, ALockedSpeedLeavesALocalSpeedAlone) {
  state.lockedSpeed = 19200;
  state.connectSpeed = "0";
  RunCall();
  // The table above sees just the mode; this sees that 19200 was not written over the speed that
  // marks the call as local.
  EXPECT_EQ(state.connectSpeed, "0");
}

TEST_F(LinkSetupTest, SevenBitLineOpensWithEvenParity) {
  state.eightBitLine = kSevenBitLine;
  RunCall();
  // Data bits and parity change together: 8 with none becomes 7 with even.
  EXPECT_EQ(host->line.openText, "COM1:2400,E,7,1,CS,DS,CD");
}

TEST_F(LinkSetupTest, Com0IsTheLocalWorkstation) {
  state.comPort = "COM0";
  // A speed that would be remote on another port, so COM0 alone must make the call local.
  state.connectSpeed = "300";
  // The colour question is the first wait, before anything clears the screen.
  state.graphicsMode = kGraphicsPlain;
  bool shown = false;
  // The keys are typed inside the hook, since keys queued earlier would answer the question
  // without a wait and the message would be gone by the first one. For the same reason the screen
  // is examined here and not after the call.
  AtFirstWait([&] {
    shown = ScreenShows("LOCAL WORKSTATION MODE");
    host->keyboard.Type("\rq\r20\r");
  });
  EXPECT_EQ(EndStatus(SetUpLink), ExitStatus::kReturnedToBbs);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(state.localMode);
  EXPECT_EQ(host->line.opens, 0);
}

TEST_F(LinkSetupTest, TheSysopWithoutCarrierIsLocal) {
  state.callerName = "SYSOP   ";
  // Bit 7 of the modem status register is the carrier. It is the one bit cleared here, so the
  // others cannot pass for it.
  host->uart.registers[kStatusPort] = 0x7F;
  RunCall();
  EXPECT_TRUE(state.localMode);
  EXPECT_EQ(host->line.opens, 0);
  EXPECT_EQ(state.callerFirstName, "Pat");
  EXPECT_EQ(state.callerLastName, "Keeper");
}

// The port and speed are those of the test before; the carrier alone makes this call remote. In
// both, the word SYSOP gives way to a first and a last name.
TEST_F(LinkSetupTest, TheSysopCallingInIsRemote) {
  state.callerName = "SYSOP   ";
  RunCall();
  EXPECT_FALSE(state.localMode);
  EXPECT_EQ(host->line.openText, "COM1:2400,N,8,1,CS,DS,CD");
  EXPECT_EQ(state.callerFirstName, "Pat");
  EXPECT_EQ(state.callerLastName, "Keeper");
}

TEST_F(LinkSetupTest, SysopInOtherCaseIsAnOrdinaryCaller) {
  state.callerName = "Sysop Smith   ";
  // There is no carrier here either, yet the line is opened and the name kept: the carrier does
  // not make this caller local.
  host->uart.registers[kStatusPort] = 0;
  RunCall();
  EXPECT_EQ(host->line.opens, 1);
  EXPECT_EQ(state.callerFirstName, "Sysop");
  EXPECT_EQ(state.callerLastName, "Smith");
}

class LinkFailureTest : public LinkSetupTest, public ::testing::WithParamInterface<int> {};

// A device error the trap would pass over still leaves no line to talk on.
TEST_P(LinkFailureTest, AFailingOpenIsTheMessageFileReport) {
  // The three codes listed below are different errors, but they must all end in the same report,
  // with nothing sent to the caller.
  host->line.FailNextOpen(GetParam());
  RunCall();
  EXPECT_TRUE(ScreenShows("ERRROR WITH RBBS's MESSAGE FILE PCBOARD.SYS"));
  EXPECT_EQ(host->line.sent, "");
  // A log-off for silence lowers DTR; a failed open leaves it up.
  EXPECT_TRUE(DtrRaised());
}

TEST_F(LinkSetupTest, AFailingOpenSaysWhichDeviceAndWhyOnASecondLine) {
  host->line.FailNextOpen(ErrorCode::kFileAlreadyOpen);
  host->line.openFailure = "/dev/ttyS0: in use by another program";
  std::vector<std::string> copied;
  // The notes are copied as they are written, so the test can compare their number and order as
  // well as the two screen rows.
  host->screen.CopyNotesTo([&](std::string_view note) { copied.emplace_back(note); });
  RunCall();
  const std::vector<std::string> expected = {"ERRROR WITH RBBS's MESSAGE FILE PCBOARD.SYS",
                                             "/dev/ttyS0: in use by another program"};
  EXPECT_EQ(copied, expected);
  EXPECT_EQ(host->screen.RowText(1), expected[0]);
  EXPECT_EQ(host->screen.RowText(2), expected[1]);
}

INSTANTIATE_TEST_SUITE_P(Codes, LinkFailureTest,
                         ::testing::Values(ErrorCode::kPermissionDenied, ErrorCode::kFileNotFound,
                                           ErrorCode::kDeviceIoError));

// Three ways to a local call: the port COM0, speed zero on some other port, and the speed LOCAL.
// The name becomes part of the test's name, where googletest does not accept blanks or
// punctuation.
struct UnattendedCase {
  const char* name;
  std::string comPort;
  std::string connectSpeed;
};

class UnattendedLocalCall : public LinkSetupTest,
                            public ::testing::WithParamInterface<UnattendedCase> {};

// Nobody at the keyboard could ever answer; the call ends at once instead of waiting.
TEST_P(UnattendedLocalCall, EndsWithAReportForTheSysop) {
  host->keyboard.attended = false;
  state.comPort = GetParam().comPort;
  state.connectSpeed = GetParam().connectSpeed;
  std::vector<std::string> copied;
  host->screen.CopyNotesTo([&](std::string_view note) { copied.emplace_back(note); });
  EXPECT_EQ(EndStatus(SetUpLink), ExitStatus::kError);
  // A fatal check, because the next line reads the first element and an empty vector has none.
  ASSERT_EQ(copied.size(), 1u);
  EXPECT_NE(copied[0].find("No console for a local call"), std::string::npos) << copied[0];
  EXPECT_EQ(host->waiter.waits, 0);
  EXPECT_EQ(host->line.opens, 0);
}

INSTANTIATE_TEST_SUITE_P(Calls, UnattendedLocalCall,
                         ::testing::Values(UnattendedCase{"Com0", "COM0", "2400"},
                                           UnattendedCase{"SpeedZero", "STDIO", "0"},
                                           UnattendedCase{"SpeedLocal", "COM1", "LOCAL"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkSetupTest, ACallOnALineNeedsNobodyAtTheKeyboard) {
  // The flag stops local calls alone. The fake keyboard still delivers the keys RunCall types,
  // which is how this call reaches its normal end.
  host->keyboard.attended = false;
  EXPECT_EQ(RunCall(), ExitStatus::kReturnedToBbs);
  EXPECT_EQ(host->line.opens, 1);
}

TEST_F(LinkSetupTest, ANameWithoutABlankIsTheMessageFileReport) {
  // SplitCallerName fails on such a name, and the start of the call turns that into the report.
  // This happens before the line is opened, hence no opens.
  state.callerName = "NOBLANK";
  RunCall();
  EXPECT_TRUE(ScreenShows("ERRROR WITH RBBS's MESSAGE FILE PCBOARD.SYS"));
  EXPECT_EQ(host->line.opens, 0);
}

// The menu is not on the way yet when the title screen fails.
TEST_F(LinkSetupTest, AFailureOnTheTitleScreenContinuesAtTheMenu) {
  AtFirstWait([this] {
    // The answers are queued before the error is raised, so that they are there for the prompts
    // that follow it; 20 then leaves from the menu.
    host->keyboard.Type("c\r20\r");
    ReportError(ErrorCode::kDiskNotReady);
  });
  EXPECT_EQ(EndStatus(SetUpLink), ExitStatus::kReturnedToBbs);
  EXPECT_NE(host->line.sent.find("DISK NOT READY"), std::string::npos);
  EXPECT_NE(host->line.sent.find("The VANTROSE Reader"), std::string::npos);
}

struct SplitCase {
  std::string callerName;
  std::string first;
  std::string last;
};

class SplitCallerNameTest : public DoorTest, public ::testing::WithParamInterface<SplitCase> {};

// The parts keep the case they came in; capitals are the work of CapitaliseName.
TEST_P(SplitCallerNameTest, FirstNameToTheBlankLastNameToTheDoubleBlank) {
  state.callerName = GetParam().callerName;
  SplitCallerName();
  EXPECT_EQ(state.callerFirstName, GetParam().first);
  EXPECT_EQ(state.callerLastName, GetParam().last);
}

// The first blank ends the first name. The last name runs to the next double blank, so "MARY ANN
// SMITH" loses SMITH while "MARY ANN SMITH" keeps "ANN SMITH"; without a double blank it runs to
// the end of the text. The long case, 250 + 1 + 249 = 500 characters, must come through uncut.
INSTANTIATE_TEST_SUITE_P(
    Names, SplitCallerNameTest,
    ::testing::Values(SplitCase{"JOHN DOE   ", "JOHN", "DOE"}, SplitCase{"SYSOP   ", "SYSOP", ""},
                      SplitCase{"Sysop Smith", "Sysop", "Smith"}, SplitCase{"MARY ANN  SMITH   ", "MARY", "ANN"},
                      SplitCase{"MARY ANN SMITH   ", "MARY", "ANN SMITH"},
                      SplitCase{"o'brien-smith x   ", "o'brien-smith", "x"},
                      SplitCase{std::string(250, 'A') + " " + std::string(249, 'B'), std::string(250, 'A'),
                                std::string(249, 'B')}));

using CallerNameTest = DoorTest;

TEST_F(CallerNameTest, ANameWithoutABlankIsReported) {
  state.callerName = "NOBLANK";
  // Called directly, the failure arrives as an exception. The line after the call is reached only
  // if the name was accepted.
  try {
    SplitCallerName();
    ADD_FAILURE() << "no failure reported";
  } catch (const UntrappedError& error) {
    EXPECT_EQ(error.code, ErrorCode::kIllegalFunctionCall);
  }
}

struct CapitaliseCase {
  std::string name;
  std::string capitalised;
};

class CapitaliseNameTest : public ::testing::TestWithParam<CapitaliseCase> {};

TEST_P(CapitaliseNameTest, EveryWordStartsWithACapital) {
  std::string name = GetParam().name;
  CapitaliseName(name);
  EXPECT_EQ(name, GetParam().capitalised);
}

// A letter is a capital when no letter stands before it, so digits, quotes and hyphens start a new
// word: "r2d2" gives "R2D2". The letters after it become small, which turns "mcDONALD" into
// "Mcdonald".
INSTANTIATE_TEST_SUITE_P(
    Names, CapitaliseNameTest,
    ::testing::Values(CapitaliseCase{"JOHN", "John"}, CapitaliseCase{"o'brien-smith", "O'Brien-Smith"},
                      CapitaliseCase{"x", "X"}, CapitaliseCase{"", ""}, CapitaliseCase{"mcDONALD", "Mcdonald"},
                      CapitaliseCase{"r2d2 unit", "R2D2 Unit"},
                      // Bytes of the local code page above 122 end a word and stay as they are.
                      CapitaliseCase{"andr\x82sen \x90VA", "Andr\x82Sen \x90Va"},
                      // The characters between Z and a are not letters.
                      CapitaliseCase{"a`b[c", "A`B[C"}));

}  // namespace
}  // namespace tunx::testing

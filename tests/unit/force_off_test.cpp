#include "supervision/force_off.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "supervision/hot_keys.h"
#include "terminal/line_input.h"
#include "unit/call_test.h"
#include "unit/whole_call_test.h"

namespace tunx::testing {
namespace {

constexpr const char* kPrompt = "Minutes till user forced off? [";
const std::string kComplete = "Please complete what you are doing within that time\r\n";
// The warning, armed again, follows the empty line when less than a minute is left.
const std::string kNoughtLeft = "\a\r** YOU HAVE 0 MINUTES REMAINING!! **\r\n";

struct ForceOffCase {
  const char* name;
  int secondsLeft;
  const char* answer;
  const char* hint;  // the minutes left as the prompt shows them
  std::string sent;
  std::optional<int> secondsLeftAfter;  // nothing: endTime stays as it was
  std::optional<ExitStatus> end;
};

const ForceOffCase kCases[] = {
    {"EmptyAnswerChangesNothing", 185, "", " 3", "", std::nullopt, std::nullopt},
    {"TenWithThreeLeft", 185, "10", " 3",
     "YOU MUST BE OFF in 10 minutes!\r\n" + kComplete + "\r\n", 600, std::nullopt},
    {"ThirtyWithFiveLeftExtends", 300, "30", " 5",
     "YOU MUST BE OFF in 30 minutes!\r\n" + kComplete + "\r\n", 1800, std::nullopt},
    {"MinusFiveEndsTheCallAfterTheEmptyLine", 600, "-5", " 10",
     "YOU MUST BE OFF in-5 minutes!\r\n" + kComplete + "\r\nTIME LIMIT EXCEEDED!\r\n", -300,
     ExitStatus::kTimeLimit},
    {"AHalfIsThirtySeconds", 600, "0.5", " 10",
     "YOU MUST BE OFF in .5 minutes!\r\n" + kComplete + "\r\n" + kNoughtLeft, 30, std::nullopt},
    {"TextThatIsNoNumberIsNought", 600, "soon", " 10",
     "YOU MUST BE OFF in 0 minutes!\r\n" + kComplete + "\r\n" + kNoughtLeft, 0, std::nullopt},
    {"TimeAlreadyUpEndsTheCallAtTheFirstMessage", -30, "10", " 0",
     "YOU MUST BE OFF in 10 minutes!\r\nTIME LIMIT EXCEEDED!\r\n", std::nullopt,
     ExitStatus::kTimeLimit},
    {"APartMinuteOverIsDroppedTowardsNought", -90, "", "-1", "", std::nullopt, std::nullopt},
};

void PrintTo(const ForceOffCase& c, std::ostream* out) { *out << c.name; }

class ForceOffTest : public CallTest, public ::testing::WithParamInterface<ForceOffCase> {};

TEST_P(ForceOffTest, TellsTheCallerAndMovesTheEnd) {
  const ForceOffCase& c = GetParam();
  state.endTime = static_cast<float>(host->clock.seconds + c.secondsLeft);
  const float endBefore = state.endTime;
  state.warnMinutes = 1;
  state.warnArmed = kFlagOff;
  state.inputLine = "12";
  state.typeAhead = "A\r";
  host->keyboard.Type(std::string(c.answer) + "\r");

  EXPECT_EQ(EndStatus(ForceOffDialog), c.end);
  EXPECT_EQ(Sent(), c.sent);
  // The caller's messages are not mirrored (snoop is off): the prompt and the answer alone.
  const bool answered = *c.answer != '\0';
  EXPECT_EQ(Row(1), std::string(kPrompt) + c.hint + (answered ? " ] " : " ]") + c.answer);
  if (c.end) return;
  EXPECT_EQ(state.endTime, c.secondsLeftAfter ? host->clock.seconds + *c.secondsLeftAfter : endBefore);
  EXPECT_EQ(state.inputLine, answered ? "" : "12");
  EXPECT_EQ(state.typeAhead, answered ? "" : "A\r");
  // The warning is armed again from 5 minutes, or has just been shown at 0 minutes left.
  const bool warned = c.sent.find("YOU HAVE") != std::string::npos;
  EXPECT_EQ(state.warnMinutes, warned ? 0 : answered ? 5 : 1);
  EXPECT_EQ(state.warnArmed, answered && !warned ? kFlagOn : kFlagOff);
}

INSTANTIATE_TEST_SUITE_P(Answers, ForceOffTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

using ForceOffOverflow = WholeCallTest;

// The door's numbers are single precision: a number of minutes whose seconds lie past its
// range is the overflow that a number past it is, and the end of the call never becomes
// infinite.
TEST_F(ForceOffOverflow, MinutesWhoseSecondsAreTooLargeEndTheCallWithOverflow) {
  const struct {
    const char* answer;
    std::string sent;
  } cases[] = {
      {"1E39", "OVERFLOW\r\n"},
      {"1E38", "YOU MUST BE OFF in 1E+38 minutes!\r\n" + kComplete + "OVERFLOW\r\n"},
      {"-1E38", "YOU MUST BE OFF in-1E+38 minutes!\r\n" + kComplete + "OVERFLOW\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    ConnectCaller(false);
    host->line.sent.clear();
    const float endBefore = state.endTime;
    host->keyboard.Type(std::string(c.answer) + "\r");
    EXPECT_EQ(EndStatus(ForceOffDialog), ExitStatus::kError);
    EXPECT_EQ(Sent(), c.sent);
    EXPECT_EQ(state.endTime, endBefore);
  }
}

using ForceOffDuringInput = CallTest;

// The sysop's keys are their own line: Backspace rubs out, and the caller's keys wait.
TEST_F(ForceOffDuringInput, AHalfTypedLineIsDroppedAndTheEditorGoesOn) {
  BindHotKeys(ForceOffDialog, nullptr, nullptr);
  host->line.Receive("12");
  host->waiter.onWait = [this] {
    if (host->waiter.waits == 1) {
      host->keyboard.PressHotKey(kHotKeyF8);
      host->keyboard.Type("2\b10\r");
      host->line.Receive("3");
    } else {
      host->line.Receive("\r");
    }
  };
  AskLine();
  EXPECT_EQ(state.ioText, "3");
  EXPECT_EQ(Sent(), "12YOU MUST BE OFF in 10 minutes!\r\n" + kComplete + "\r\n3\r\n");
  EXPECT_EQ(state.endTime, host->clock.seconds + 600);
  EXPECT_EQ(Row(1), std::string(kPrompt) + " 60 ] 10");
}

int chats = 0;
void CountChat() { ++chats; }

// Typed in one burst at a prompt: F8 and Enter, F8 and 10 with an F10 in the middle of it,
// then 7 for the prompt.
TEST_F(ForceOffDuringInput, KeysGoToTheQuestionTheyWereTypedAfter) {
  BindHotKeys(ForceOffDialog, nullptr, CountChat);
  chats = 0;
  host->keyboard.PressHotKey(kHotKeyF8);
  host->keyboard.Type("\r");
  host->keyboard.PressHotKey(kHotKeyF8);
  host->keyboard.Type("1");
  host->keyboard.PressHotKey(kHotKeyF10);
  host->keyboard.Type("0\r7\r");
  AskLine();
  EXPECT_EQ(state.ioText, "7");
  EXPECT_EQ(Sent(), "YOU MUST BE OFF in 10 minutes!\r\n" + kComplete + "\r\n7\r\n");
  EXPECT_EQ(Row(1), std::string(kPrompt) + " 60 ]");
  EXPECT_EQ(Row(2), std::string(kPrompt) + " 60 ] 10");
  // A hot key pressed while the sysop types an answer is dropped.
  EXPECT_EQ(chats, 0);
}

TEST_F(ForceOffDuringInput, InLocalModeTheMessagesReachTheLocalScreenOnly) {
  MakeLocal();
  host->keyboard.Type("7\r");
  ForceOffDialog();
  EXPECT_EQ(Row(1), std::string(kPrompt) + " 60 ] 7");
  EXPECT_EQ(Row(2), "YOU MUST BE OFF in 7 minutes!");
  EXPECT_EQ(Row(3), "Please complete what you are doing within that time");
  EXPECT_EQ(state.endTime, host->clock.seconds + 420);
}

}  // namespace
}  // namespace tunx::testing

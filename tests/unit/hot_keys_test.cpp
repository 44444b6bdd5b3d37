#include "supervision/hot_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "reader/viewer.h"
#include "supervision/chat.h"
#include "supervision/force_off.h"
#include "supervision/status_line.h"
#include "terminal/line_input.h"
#include "terminal/output.h"
#include "unit/call_test.h"

namespace tunx::testing {
namespace {

// Each handler notes its key; the F10 handler can press keys of its own and poll again,
// as the chat does in its loop.
std::string runs;
unsigned pressedDuringF10 = 0;
bool f10MenuOnce = false;
FakeKeyboard* keyboard = nullptr;

void OnF8() { runs += "8"; }
void OnF9() { runs += "9"; }
void OnF10() {
  runs += "10";
  if (f10MenuOnce) {
    f10MenuOnce = false;
    ContinueAtMainMenu();
  }
  if (pressedDuringF10 == 0) return;
  keyboard->PressHotKey(static_cast<HotKey>(pressedDuringF10));
  pressedDuringF10 = 0;
  PollHotKeys();
}

class HotKeysTest : public DoorTest {
 protected:
  HotKeysTest() {
    runs.clear();
    pressedDuringF10 = 0;
    f10MenuOnce = false;
    keyboard = &host->keyboard;
    BindHotKeys(OnF8, OnF9, OnF10);
  }

  void Press(unsigned keys) { host->keyboard.PressHotKey(static_cast<HotKey>(keys)); }
};

TEST_F(HotKeysTest, EveryPressedKeyRunsItsHandlerOnce) {
  Press(kHotKeyF10 | kHotKeyF8);
  Press(kHotKeyF8);
  PollHotKeys();
  EXPECT_EQ(runs, "810");
  PollHotKeys();
  EXPECT_EQ(runs, "810");
}

TEST_F(HotKeysTest, AnUnboundKeyDoesNothing) {
  BindHotKeys(nullptr, OnF9, nullptr);
  Press(kHotKeyF8 | kHotKeyF9 | kHotKeyF10);
  PollHotKeys();
  EXPECT_EQ(runs, "9");
}

TEST_F(HotKeysTest, AKeyIsDroppedWhileItsOwnHandlerRunsAndTheOthersStayLive) {
  pressedDuringF10 = kHotKeyF10 | kHotKeyF9;
  Press(kHotKeyF10);
  PollHotKeys();
  EXPECT_EQ(runs, "109");
  PollHotKeys();
  EXPECT_EQ(runs, "109");
}

TEST_F(HotKeysTest, AHandlerLeftByUnwindingCanRunAgain) {
  f10MenuOnce = true;
  Press(kHotKeyF10);
  EXPECT_THROW(PollHotKeys(), BackToMainMenu);
  Press(kHotKeyF10);
  PollHotKeys();
  EXPECT_EQ(runs, "1010");
}

TEST_F(HotKeysTest, StartDoorBindsTheSysopsHandlersFirst) {
  // No DOOR.DEF: the door ends right after its first steps.
  EXPECT_EQ(EndStatus(StartDoor), ExitStatus::kError);
  EXPECT_EQ(state.hotKeys[0].handler, &ForceOffDialog);
  EXPECT_EQ(state.hotKeys[1].handler, &ToggleSnoop);
  EXPECT_EQ(state.hotKeys[2].handler, &RunChat);
}

// The poll points of the main line: between whole outputs, with the door's own handlers.
class HotKeysBetweenOutputs : public CallTest {
 protected:
  HotKeysBetweenOutputs() { BindHotKeys(ForceOffDialog, ToggleSnoop, RunChat); }

  // The sysop presses F8 and answers 10 once what the caller has been sent ends with `bytes`.
  void ForceOffWhenSent(const std::string& bytes) {
    host->line.onWrite = [this, bytes, done = false](std::string_view) mutable {
      if (done || !Sent().ends_with(bytes)) return;
      done = true;
      host->keyboard.PressHotKey(kHotKeyF8);
      host->keyboard.Type("10\r");
    };
  }

  void Say(const std::string& text) {
    state.ioText = text;
    SendLine();
  }
};

const std::string kForcedOff =
    "YOU MUST BE OFF in 10 minutes!\r\nPlease complete what you are doing within that time\r\n\r\n";

TEST_F(HotKeysBetweenOutputs, AKeyPressedDuringAPageIsServedAfterTheLineBeingSent) {
  ForceOffWhenSent("line 3\r\n");
  for (int i = 1; i <= 5; ++i) Say("line " + std::to_string(i));
  EXPECT_EQ(Sent(), "line 1\r\nline 2\r\nline 3\r\n" + kForcedOff + "line 4\r\nline 5\r\n");
  EXPECT_EQ(state.endTime, host->clock.seconds + 600);
}

// A long line leaves in pieces without line ends: the key waits for the line's end, so
// that the messages never land inside it.
TEST_F(HotKeysBetweenOutputs, AKeyPressedDuringALongLineIsServedAfterItsEnd) {
  const std::string piece(kMaxLineBytes, 'x');
  host->WriteFile("TUNX1.TXT", "before\r\n" + piece + piece + "tail\r\nafter\r\n");
  ForceOffWhenSent(piece);
  host->line.Receive("c\r");
  state.viewFileName = "TUNX1.TXT";
  ViewTextFile();
  EXPECT_TRUE(Sent().starts_with("\x0c\r\nbefore\r\n" + piece + piece + "tail\r\n" + kForcedOff +
                                 "after\r\n"))
      << Sent().substr(0, 40);
  EXPECT_EQ(state.endTime, host->clock.seconds + 600);
}

TEST_F(HotKeysBetweenOutputs, TheHandlersLinesStartAtTheCursorAndThePositionIsKept) {
  ForceOffWhenSent(kEsc + "[13;42H AT 13,42\r\n");
  state.cursorRow = 13;
  state.cursorCol = 42;
  state.ioText = "ignored";
  state.sendText = " AT 13,42";
  EmitText();
  EXPECT_EQ(Sent(), kEsc + "[13;42H AT 13,42\r\n" + kForcedOff);
  EXPECT_EQ(state.cursorRow, 13);
  EXPECT_EQ(state.cursorCol, 42);
  EXPECT_EQ(state.ioText, "ignored");
}

// A prompt is left open for the answer: the line editor's first pass serves the key, and
// the messages follow the prompt.
TEST_F(HotKeysBetweenOutputs, AKeyPressedAtAPromptIsServedBeforeTheAnswer) {
  ForceOffWhenSent(" SELECT ->");
  host->line.Receive("5\r");
  state.ioText = " SELECT ->";
  SendText();
  EXPECT_EQ(Sent(), " SELECT ->");
  AskLine();
  EXPECT_EQ(state.ioText, "5");
  EXPECT_EQ(Sent(), " SELECT ->" + kForcedOff + "5\r\n");
}

TEST_F(HotKeysBetweenOutputs, AFinishedAnswerIsKeptWhenAKeyIsServedAtItsEcho) {
  ForceOffWhenSent("\r\n");
  host->line.Receive("5\r");
  AskLine();
  EXPECT_EQ(state.ioText, "5");
  EXPECT_EQ(Sent(), "5\r\n" + kForcedOff);
}

TEST_F(HotKeysBetweenOutputs, TheTimeLimitsMessageEndsTheCallWithoutAskingTheSysop) {
  state.endTime = host->clock.seconds - 1;
  ForceOffWhenSent("LAST\r\n");
  EXPECT_EQ(EndStatus([this] { Say("LAST"); }), ExitStatus::kTimeLimit);
  EXPECT_EQ(Sent(), "LAST\r\nTIME LIMIT EXCEEDED!\r\n");
  EXPECT_EQ(Row(1), "");
}

}  // namespace
}  // namespace tunx::testing

#include "supervision/chat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "reader/viewer.h"
#include "supervision/force_off.h"
#include "supervision/hot_keys.h"
#include "supervision/status_line.h"
#include "terminal/line_input.h"
#include "terminal/output.h"
#include "unit/call_test.h"

namespace tunx::testing {
namespace {

const std::string kGreeting = "\r\n\r\nYo!  This is Bill,\r\n";
const std::string kTerminated = "\r\nChat mode terminated\r\n";
constexpr const char* kNotice = "SysOp - Hit ESC to exit chat mode";

class ChatTest : public CallTest {
 protected:
  ChatTest() {
    state.sysopFirstName = "Bill";
    BindHotKeys(ForceOffDialog, ToggleSnoop, RunChat);
  }

  // Runs the steps in turn, one at each wait of the door.
  void AtWaits(std::vector<std::function<void()>> steps) {
    host->waiter.onWait = [this, steps = std::move(steps)] {
      const auto at = static_cast<std::size_t>(host->waiter.waits - 1);
      if (at < steps.size()) steps[at]();
    };
  }

  void Press(HotKey key) { host->keyboard.PressHotKey(key); }

  // F10 as the sysop presses it, so that the chat runs as its handler, and then the keys
  // the sysop types into the chat.
  void Chat(const std::function<void()>& typed = {}) {
    Press(kHotKeyF10);
    if (typed) typed();
    PollHotKeys();
  }
};

TEST_F(ChatTest, BothSidesKeysShowOnBothScreensUntilTheCallersEscape) {
  state.sendText = "LAST";
  // The caller's Backspace key sends character 127: it erases as character 8 does.
  host->line.Receive("hix\x7f\r");
  AtWaits({[this] { host->line.Receive("\x1b"); }});
  Chat([this] { host->keyboard.Type("yo\b!"); });
  // The caller's keys go first; Enter gets a line feed on the caller's side only.
  EXPECT_EQ(Sent(), kGreeting + "hix\b \b\r\n" + "yo\b \b!" + kTerminated + "LAST\r\n");
  EXPECT_EQ(Row(1), kNotice);
  EXPECT_EQ(Row(2), "hi");
  EXPECT_EQ(Row(3), "y!");
  EXPECT_EQ(host->waiter.waits, 1);
}

TEST_F(ChatTest, TheSysopsEscapeEndsItTooAndBackspaceErasesEvenNothing) {
  host->screen.MoveCursor(5, 10);
  Chat([this] { host->keyboard.Type("\b\x1b"); });
  EXPECT_EQ(Sent(), kGreeting + "\b \b" + kTerminated + "\r\n");
  EXPECT_EQ(host->screen.CursorRow(), 6);
  EXPECT_EQ(host->screen.CursorCol(), 1);
  EXPECT_EQ(Row(5), std::string(9, ' ') + kNotice);
}

TEST_F(ChatTest, ALocalCursorKeyAndControlCharactersPassUnchanged) {
  Chat([this] {
    host->keyboard.PressExtended(72);
    host->keyboard.Type("\x01\x1b");
  });
  EXPECT_EQ(Sent(), kGreeting + std::string("\0H\x01", 3) + kTerminated + "\r\n");
}

TEST_F(ChatTest, TheChatsTimeIsGivenBackAndTheLineGets240Seconds) {
  state.endTime = static_cast<float>(host->clock.seconds + 300);
  AtWaits({[this] {
    host->clock.seconds += 20 * 60;
    host->line.Receive("\x1b");
  }});
  Chat();
  EXPECT_EQ(state.endTime, host->clock.seconds + 300);
  EXPECT_EQ(state.inputDeadline, host->clock.seconds + 240);
}

TEST_F(ChatTest, AtAnUntouchedPromptThePromptComesAgainAsALine) {
  state.ioText = " SELECT A NUMBER ->";
  SendText();
  AtWaits({[this] {
             Press(kHotKeyF10);
             host->line.Receive("\x1b");
           },
           [this] { host->line.Receive("5\r"); }});
  AskLine();
  EXPECT_EQ(state.ioText, "5");
  EXPECT_EQ(Sent(), " SELECT A NUMBER ->" + kGreeting + kTerminated + " SELECT A NUMBER ->\r\n5\r\n");
}

// What the door sends on its own while the caller sits at a prompt (a time warning, the
// sysop's force-off) is not what the caller was answering: the prompt comes again.
TEST_F(ChatTest, AfterWhatTheDoorSentOnItsOwnThePromptComesAgain) {
  const std::string warning = "\a\r** YOU HAVE 2 MINUTES REMAINING!! **\r\n";
  const struct {
    const char* name;
    int secondsLeft;
    bool f8;  // pressed and answered 2 before the prompt waits; else the wait lasts until
              // the time warning falls due
    std::string sentMeanwhile;
  } cases[] = {
      {"a time warning", 200, false, warning},
      {"the force-off dialog", 3600, true,
       "YOU MUST BE OFF in 2 minutes!\r\nPlease complete what you are doing within that time\r\n"
       "\r\n" + warning},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host->line.sent.clear();
    host->waiter.waits = 0;
    state.endTime = static_cast<float>(host->clock.seconds + c.secondsLeft);
    ArmTimeWarning();
    state.ioText = " SELECT A NUMBER ->";
    SendText();
    std::vector<std::function<void()>> waits;
    if (c.f8) {
      Press(kHotKeyF8);
      host->keyboard.Type("2\r");
    } else {
      waits.emplace_back([] {});
    }
    waits.emplace_back([this] {
      Press(kHotKeyF10);
      host->line.Receive("\x1b");
    });
    waits.emplace_back([this] { host->line.Receive("5\r"); });
    AtWaits(waits);
    EXPECT_EQ(EndStatus(AskLine), std::nullopt);
    EXPECT_EQ(state.ioText, "5");
    // The chat gives the time back, and the warnings start again.
    EXPECT_EQ(Sent(), " SELECT A NUMBER ->" + c.sentMeanwhile + kGreeting + "\r\n" + warning +
                          "Chat mode terminated\r\n SELECT A NUMBER ->\r\n5\r\n");
  }
}

// A line too long for one output goes out in pieces; the chat at its end sends all of it
// again, as it does a short one. Of a very long line, its last 64 KiB and its last piece.
TEST_F(ChatTest, AfterALongLineTheWholeLineComesAgain) {
  for (const int pieces : {2, 20}) {
    SCOPED_TRACE(std::to_string(pieces) + " pieces");
    host->line.sent.clear();
    std::string line;
    for (int n = 0; n < pieces; ++n)
      line += std::string(kMaxLineBytes, static_cast<char>('a' + n));
    line += "tail";
    host->WriteFile("TUNX1.TXT", line + "\r\nnext\r\n");
    // Pressed while the first piece goes out.
    host->line.onWrite = [this, pressed = false](std::string_view bytes) mutable {
      if (pressed || bytes.find('a') == std::string_view::npos) return;
      pressed = true;
      Press(kHotKeyF10);
      host->line.Receive("\x1b");
      host->keyboard.Type("c\r");
    };
    state.viewFileName = "TUNX1.TXT";
    ViewTextFile();
    // The last piece is the tail.
    const std::size_t kept = std::min<std::size_t>(line.size(), 16 * kMaxLineBytes + 4);
    const std::string resent = line.substr(line.size() - kept);
    const std::size_t chat = Sent().find(kGreeting);
    ASSERT_NE(chat, std::string::npos);
    EXPECT_TRUE(Sent().substr(0, chat).ends_with(line + "\r\n"));
    EXPECT_EQ(Sent().substr(chat + kGreeting.size(), kTerminated.size() + resent.size() + 8),
              kTerminated + resent + "\r\nnext\r\n");
    EXPECT_EQ(state.lineSentBefore, "");
  }
}

TEST_F(ChatTest, AfterTwoTypedKeysTheLastOneComesAgainAndTheLineStartsEmpty) {
  host->line.Receive("12");
  AtWaits({[this] {
             Press(kHotKeyF10);
             host->line.Receive("\x1b");
           },
           [this] { host->line.Receive("3\r"); }});
  AskLine();
  EXPECT_EQ(state.ioText, "3");
  EXPECT_EQ(Sent(), "12" + kGreeting + kTerminated + "2\r\n3\r\n");
}

TEST_F(ChatTest, ACallerIdlePastTheLimitStillHas240SecondsAfterIt) {
  int chatEndedAt = 0;
  AtWaits({[this] {
             host->clock.seconds += 400;
             Press(kHotKeyF10);
           },
           [this, &chatEndedAt] {
             chatEndedAt = static_cast<int>(host->clock.seconds);
             host->line.Receive("\x1b");
           }});
  EXPECT_EQ(EndStatus(AskLine), ExitStatus::kInactivity);
  EXPECT_EQ(host->clock.seconds, chatEndedAt + 241);
}

TEST_F(ChatTest, ForceOffDuringAChatIsUndoneWhenItEnds) {
  const float endBefore = state.endTime;
  AtWaits({[this] {
             Press(kHotKeyF8);
             Press(kHotKeyF10);
             host->keyboard.Type("2\r");
           },
           [this] { host->line.Receive("\x1b"); }});
  Chat();
  EXPECT_EQ(Sent(), kGreeting +
                        "YOU MUST BE OFF in 2 minutes!\r\n"
                        "Please complete what you are doing within that time\r\n\r\n"
                        "\a\r** YOU HAVE 2 MINUTES REMAINING!! **\r\n" +
                        kTerminated + "\r\n");
  EXPECT_EQ(state.endTime, endBefore);
  EXPECT_EQ(Row(2), "Minutes till user forced off? [ 60 ] 2");
}

TEST_F(ChatTest, F9StaysLiveDuringAChat) {
  AtWaits({[this] { Press(kHotKeyF9); }, [this] { host->line.Receive("\x1b"); }});
  Chat();
  EXPECT_TRUE(state.snoopOn);
  bool shown = false;
  for (int row = 1; row < kStatusRow; ++row) shown = shown || Row(row) == "SNOOP ON";
  EXPECT_TRUE(shown);
  EXPECT_NE(Row(kStatusRow), "");
}

TEST_F(ChatTest, TimeAlreadyUpEndsTheCallBeforeTheGreeting) {
  state.endTime = static_cast<float>(host->clock.seconds - 1);
  EXPECT_EQ(EndStatus([this] { Chat(); }), ExitStatus::kTimeLimit);
  EXPECT_EQ(Sent(), "\r\nTIME LIMIT EXCEEDED!\r\n");
}

TEST_F(ChatTest, ALostCarrierEndsTheCall) {
  // A hot key wakes the wait; F10 itself is not served again inside the chat.
  AtWaits({[this] {
    SetCarrier(false);
    Press(kHotKeyF10);
  }});
  EXPECT_EQ(EndStatus([this] { Chat(); }), ExitStatus::kCarrierLost);
  EXPECT_EQ(Sent(), kGreeting);
}

TEST_F(ChatTest, InLocalModeThereIsNobodyToChatWith) {
  MakeLocal();
  const std::uint64_t version = host->screen.Version();
  state.sendText = "LAST";
  Chat();
  EXPECT_EQ(host->screen.Version(), version);
  EXPECT_EQ(state.sendText, "LAST");
  EXPECT_EQ(host->waiter.waits, 0);
}

}  // namespace
}  // namespace tunx::testing

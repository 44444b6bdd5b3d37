/*
 * Runs the line prompt against a fake host and checks three results: the answer in state.ioText,
 * the bytes the caller got back and the second on the fake clock. Keys are either queued before
 * AskLine or supplied by waiter.onWait, a hook that runs while the prompt is waiting. A wait can
 * therefore change the clock, the carrier or the input at a known moment. Where the call is meant
 * to end inside the prompt, EndStatus wraps it and gives the exit status. Two tables check the
 * output deadlines, which share state.inputDeadline and state.endTime with the prompt.
 */
#include "terminal/line_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "supervision/hot_keys.h"
#include "terminal/output.h"
#include "unit/call_test.h"

namespace tunx::testing {
namespace {

class LineInputTest : public CallTest {
 protected:
  // The answers to `count` prompts in a row.
  std::vector<std::string> Answers(int count) {
    // AskLine leaves its answer in state.ioText and the next prompt overwrites it, so the text is
    // copied out after each one.
    std::vector<std::string> answers;
    for (int i = 0; i < count; ++i) {
      AskLine();
      answers.push_back(state.ioText);
    }
    return answers;
  }
};

// The first prompt reads and echoes the whole line, keeps "3" and moves the rest to
// state.typeAhead with ";" turned into Enter. The next two prompts read from there and echo again.
TEST_F(LineInputTest, StackedAnswersFeedTheNextPrompts) {
  host->line.Receive("3;A;20\r");
  EXPECT_EQ(Answers(1), std::vector<std::string>{"3"});
  EXPECT_EQ(state.typeAhead, "A\r20\r");
  // Taken after the first answer, so that an equal count later shows the stacked answers came
  // without a wait.
  const int waits = host->waiter.waits;
  EXPECT_EQ(Answers(2), (std::vector<std::string>{"A", "20"}));
  EXPECT_EQ(host->waiter.waits, waits);
  EXPECT_EQ(Sent(), "3;A;20\r\nA\r\n20\r\n");
  EXPECT_EQ(state.typeAhead, "");
}

// The text before ";" is the first empty answer; the Enter after it stays in type-ahead and gives
// the second. The echoes are ";\r\n" and "\r\n".
TEST_F(LineInputTest, ASemicolonAloneAnswersTwoPromptsWithEmptyLines) {
  host->line.Receive(";\r");
  EXPECT_EQ(Answers(2), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(Sent(), ";\r\n\r\n");
}

// After the first prompt type-ahead holds "2\r" while "9\r" arrives on the line. Type-ahead is
// read first, so the order typed is kept.
TEST_F(LineInputTest, KeysTypedDuringTypeAheadWaitTheirTurn) {
  host->line.Receive("1;2\r");
  AskLine();
  host->line.Receive("9\r");
  EXPECT_EQ(Answers(2), (std::vector<std::string>{"2", "9"}));
}

// Characters 8, 7 and 127 (the Backspace key of Linux terminals, telnet and ssh clients)
// all erase.
TEST_F(LineInputTest, BackspaceErasesOnBothScreensAndNothingOnAnEmptyLine) {
  state.snoopOn = true;
  // The first two keys find an empty line and echo nothing. After AB, characters 8 and 7 erase B
  // and A; after C4, 127 erases 4. Whichever key was used, the echo is "\b \b".
  host->line.Receive("\x7f\bAB\b\aC4\x7f\r");
  AskLine();
  EXPECT_EQ(state.ioText, "C");
  EXPECT_EQ(Sent(), "AB\b \b\b \bC4\b \b\r\n");
  EXPECT_EQ(Row(1), "C");
}

TEST_F(LineInputTest, KeysFrom32To128But127AreStoredAndTheRestIgnored) {
  // Of these bytes 0x80, the blank and "~" are kept. The zero byte is appended as a string of its
  // own, because a literal added with + would end at it.
  host->line.Receive(std::string("\x80\x81\xff\n\t\x1b", 6) + std::string(1, '\0') + " ~\r");
  host->keyboard.PressExtended(0x48);
  AskLine();
  EXPECT_EQ(state.ioText, "\x80 ~");
  EXPECT_EQ(Sent(), "\x80 ~\r\n");
}

TEST_F(LineInputTest, TheLastStoredKeyStaysInSendText) {
  host->line.Receive("12");
  // The hook runs when both keys have been handled and no Enter has come. The echo is sent without
  // a line end, hence the flag, and Enter puts flag and text back.
  host->waiter.onWait = [this] {
    EXPECT_EQ(state.sendText, "2");
    EXPECT_EQ(state.noLineEnd, kFlagOn);
    host->line.Receive("\r");
  };
  AskLine();
  EXPECT_EQ(state.noLineEnd, kFlagOff);
  EXPECT_EQ(state.sendText, "");
}

// Of 300 characters 255 are stored, yet 300 are echoed. The backspace then takes one from the
// stored line, not from the 45 surplus ones, which leaves 254.
TEST_F(LineInputTest, ALineKeeps255CharactersAndEchoesTheRest) {
  host->line.Receive(std::string(300, 'x') + "\b\r");
  AskLine();
  EXPECT_EQ(state.ioText, std::string(254, 'x'));
  EXPECT_EQ(Sent(), std::string(300, 'x') + "\b \b\r\n");
}

TEST_F(LineInputTest, LocalKeysAnswerARemoteCall) {
  host->keyboard.Type("7\r");
  AskLine();
  EXPECT_EQ(state.ioText, "7");
  EXPECT_EQ(Sent(), "7\r\n");
}

// The caller's echo and the local screen part here: row 1 stays empty, and the cursor is still on
// row 1 after Enter, so the line end is not shown locally either.
TEST_F(LineInputTest, WithoutSnoopTypedKeysStayOffTheScreenButErasingMovesItsCursor) {
  host->line.Receive("AB\b\r");
  AskLine();
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(host->screen.CursorRow(), 1);
  EXPECT_EQ(host->screen.CursorCol(), 1);
}

// A limit of "0" ends a remote prompt after one second. Here an hour passes before the answer, and
// it is still taken.
TEST_F(LineInputTest, ALocalCallReadsTheKeyboardOnlyAndHasNoTimeOut) {
  MakeLocal();
  state.inactivityMinutes = "0";
  host->waiter.onWait = [this] {
    host->clock.seconds += 3600;
    host->keyboard.Type("OK\r");
  };
  AskLine();
  EXPECT_EQ(state.ioText, "OK");
  EXPECT_EQ(Row(1), "OK");
}

// The expected end is the limit in seconds plus one, because the deadline itself must be passed:
// 1.5 minutes give 90 + 1 = 91. Text that is no number counts as zero minutes.
struct SilenceCase {
  const char* limit;
  std::int64_t endsAfter;
};

TEST_F(LineInputTest, SilenceLogsTheCallerOffJustAfterTheLimit) {
  const SilenceCase cases[] = {{"2", 121}, {"1.5", 91}, {"0", 1}, {"LOTS", 1}};
  // Bit 0 is the one that must go down. Going from 0x0B to 0x0A shows that the other bits are
  // written back as found.
  host->uart.registers[kControlPort] = 0x0B;
  for (const SilenceCase& c : cases) {
    // The case before closed the line by logging off, so it is opened again. The clock has also
    // run on, so the time limit is moved an hour ahead to keep it from ending the call first.
    host->line.Open("COM2: 2400,N,8,1,CS,DS,CD");
    host->line.sent.clear();
    state.endTime = static_cast<float>(host->clock.seconds + 3600);
    state.inactivityMinutes = c.limit;
    const std::int64_t start = host->clock.seconds;
    EXPECT_EQ(EndStatus(AskLine), ExitStatus::kInactivity) << c.limit;
    EXPECT_EQ(host->clock.seconds, start + c.endsAfter) << c.limit;
    EXPECT_EQ(Sent(), "NO INPUT IN " + std::string(c.limit) + " MINUTES! YOU'RE LOGGED OFF!\r\n")
        << c.limit;
    EXPECT_FALSE(host->line.IsOpen()) << c.limit;
  }
  // Logged off: DTR goes down, so that the modem drops the caller.
  const std::pair<std::uint16_t, std::uint8_t> lowered{kControlPort, 0x0A};
  EXPECT_EQ(host->uart.writes, std::vector(4, lowered));
}

TEST_F(LineInputTest, KeysDoNotMoveTheDeadline) {
  state.inactivityMinutes = "1";
  const std::int64_t start = host->clock.seconds;
  host->waiter.onWait = [this, start] {
    // The hook runs at every wait and the count is already 1 in the first. Later waits must leave
    // the clock alone, or it would be set back to second 30 for ever.
    if (host->waiter.waits > 1) return;
    host->clock.seconds = start + 30;
    host->line.Receive("A");
  };
  EXPECT_EQ(EndStatus(AskLine), ExitStatus::kInactivity);
  // The deadline is fixed when the prompt starts: the key at second 30 does not move the end from
  // 61 to 91.
  EXPECT_EQ(host->clock.seconds, start + 61);
  EXPECT_EQ(Sent(), "ANO INPUT IN 1 MINUTES! YOU'RE LOGGED OFF!\r\n");
}

TEST_F(LineInputTest, APromptAcrossMidnightTimesOutOnTheNextDay) {
  host->clock.Set(23, 59, 0);
  state.endTime = static_cast<float>(host->clock.seconds + 3600);
  state.inactivityMinutes = "2";
  EXPECT_EQ(EndStatus(AskLine), ExitStatus::kInactivity);
  // The clock counts on past 86400 instead of starting again at zero: 23:59:00 is 86340, the
  // deadline 86460, and the call ends one second later.
  EXPECT_EQ(host->clock.seconds, 24 * 3600 + 61);
}

TEST_F(LineInputTest, AnAnswerInTheDeadlinesOwnSecondIsTaken) {
  state.inactivityMinutes = "1";
  const std::int64_t start = host->clock.seconds;
  host->waiter.onWait = [this, start] {
    // Second 60 is the deadline itself. The prompt times out only beyond it, so this is the last
    // second in which an answer counts.
    host->clock.seconds = start + 60;
    host->line.Receive("5\r");
  };
  AskLine();
  EXPECT_EQ(state.ioText, "5");
}

TEST_F(LineInputTest, ADroppedCarrierEndsTheWaitAtOnce) {
  state.snoopOn = true;
  const std::int64_t start = host->clock.seconds;
  host->waiter.onWait = [this] { host->uart.DropCarrier(); };
  EXPECT_EQ(EndStatus(AskLine), ExitStatus::kCarrierLost);
  EXPECT_EQ(host->waiter.waits, 1);
  EXPECT_EQ(host->clock.seconds, start) << "not at the inactivity deadline";
  EXPECT_EQ(Row(1), "(**CARRIER DROPPED**)");
}

// The times are seconds from now. The expected one is the smaller of endIn and silentFor plus one;
// a local call leaves silentFor out.
struct DeadlineCase {
  const char* name;
  bool local;
  std::int64_t endIn;
  std::int64_t silentFor;
  std::int64_t givesWayIn;
};

// Output the caller does not take gives way at the first of the call's own deadlines.
TEST_F(LineInputTest, OutputGivesWayAtTheTimeLimitOrTheInactivityDeadline) {
  const DeadlineCase cases[] = {
      {"the limit first", false, 100, 300, 101},
      {"the silence first", false, 900, 300, 301},
      {"a local call has no time-out", true, 900, 300, 901},
  };
  for (const DeadlineCase& c : cases) {
    const std::int64_t now = host->clock.seconds;
    state.localMode = c.local;
    // Whole seconds up to 2^24 are exact in a float, so these sums compare without rounding.
    state.endTime = static_cast<float>(now + c.endIn);
    state.inputDeadline = static_cast<float>(now + c.silentFor);
    EXPECT_EQ(OutputDeadlineSecond(), now + c.givesWayIn) << c.name;
  }
}

TEST_F(LineInputTest, UntilTheNextPromptSilenceCountsFromTheAnswer) {
  state.inactivityMinutes = "2";
  host->waiter.onWait = [this] {
    host->clock.seconds += 100;
    host->line.Receive("1\r");
  };
  const std::int64_t start = host->clock.seconds;
  AskLine();
  // The answer came at second 100, so the two minutes run to 220 and not to 120, where the
  // prompt's own deadline lay.
  EXPECT_EQ(state.inputDeadline, static_cast<float>(start + 100 + 120)) << "from the answer";
}

// A positive offset puts the deadline in the past, a negative one in the future: -100 means a
// hundred seconds are left. An empty end means that SendLine returns and the call goes on.
struct StallCase {
  const char* name;
  bool stalled;
  std::int64_t pastTheSilence;
  std::int64_t pastTheLimit;
  std::optional<ExitStatus> end;
};

// A caller who took none of the output up to the inactivity deadline is logged off as one
// who typed nothing (the message goes to a line that drops it), at the next output; the
// time limit comes first when both have passed.
TEST_F(LineInputTest, ACallerWhoStoppedTakingOutputIsLoggedOffAtTheNextOutput) {
  const StallCase cases[] = {
      {"stalled past the deadline", true, 1, -100, ExitStatus::kInactivity},
      {"stalled, deadline to come", true, -1, -100, std::nullopt},
      {"taking output past the deadline", false, 1, -100, std::nullopt},
      {"stalled past both", true, 1, 1, ExitStatus::kTimeLimit},
  };
  for (const StallCase& c : cases) {
    host->line.Open("COM2: 2400,N,8,1,CS,DS,CD");
    host->line.sent.clear();
    host->line.stalled = c.stalled;
    const std::int64_t now = host->clock.seconds;
    state.inputDeadline = static_cast<float>(now - c.pastTheSilence);
    state.endTime = static_cast<float>(now - c.pastTheLimit);
    state.ioText = "PAGE";
    EXPECT_EQ(EndStatus(SendLine), c.end) << c.name;
    const std::string logOff = "NO INPUT IN 5 MINUTES! YOU'RE LOGGED OFF!\r\n";
    // PAGE stands first in every case because the deadlines are checked after the text is sent.
    // The fake line records bytes even while stalled, which makes the message visible here.
    EXPECT_EQ(Sent(), c.end == ExitStatus::kInactivity ? "PAGE\r\n" + logOff
                      : c.end ? "PAGE\r\nTIME LIMIT EXCEEDED!\r\n"
                              : "PAGE\r\n")
        << c.name;
  }
}

TEST_F(LineInputTest, AnIdlePromptMeetsTheTimeLimitAndItsWarningsOnTime) {
  for (bool local : {false, true}) {
    if (local) MakeLocal();
    host->line.sent.clear();
    const std::int64_t start = host->clock.seconds;
    // 150 seconds are two and a half minutes, already within the five-minute warning range, so the
    // first warning says 2. The inactivity limit must be longer than this, or it would end the
    // call first.
    state.endTime = static_cast<float>(start + 150);
    state.warnMinutes = 5;
    state.warnArmed = kFlagOn;
    EXPECT_EQ(EndStatus(AskLine), ExitStatus::kTimeLimit) << local;
    EXPECT_EQ(host->clock.seconds, start + 151) << "the limit, not the time-out, ends it";
    if (local) continue;
    EXPECT_EQ(Sent(),
              "\a\r** YOU HAVE 2 MINUTES REMAINING!! **\r\n"
              "\a\r** YOU HAVE 1 MINUTES REMAINING!! **\r\n"
              "\a\r** YOU HAVE 0 MINUTES REMAINING!! **\r\n"
              "TIME LIMIT EXCEEDED!\r\n");
  }
}

// The answer is complete and needs no wait, but sending the line end after it checks the limit, so
// the prompt ends the call instead of returning "1".
TEST_F(LineInputTest, TheEnterEchoRunsTheTimeCheck) {
  host->line.Receive("1\r");
  state.endTime = static_cast<float>(host->clock.seconds - 1);
  EXPECT_EQ(EndStatus(AskLine), ExitStatus::kTimeLimit);
  EXPECT_EQ(Sent(), "1\r\nTIME LIMIT EXCEEDED!\r\n");
}

// Kept outside the test so that a lambda without captures can count in it.
int hotKeyRuns = 0;

TEST_F(LineInputTest, HotKeysAreServedWhileWaiting) {
  hotKeyRuns = 0;
  BindHotKeys(
      nullptr, [] { ++hotKeyRuns; }, nullptr);
  host->waiter.onWait = [this] {
    if (host->waiter.waits == 1) {
      host->keyboard.PressHotKey(kHotKeyF9);
    } else {
      host->line.Receive("\r");
    }
  };
  AskLine();
  EXPECT_EQ(hotKeyRuns, 1);
}

TEST_F(LineInputTest, FloodsStayBoundedAndTheDoorKeepsAnswering) {
  host->line.Receive(std::string(10000, 'z') + "\r");
  AskLine();
  EXPECT_EQ(state.ioText.size(), 255u);

  host->line.Receive(std::string(10000, ';') + "\r");
  AskLine();
  EXPECT_EQ(state.ioText, "");
  // The flood is cut to 255 semicolons. The first ends the empty answer; the other 254 become
  // Enters, and the line's own Enter makes 255.
  EXPECT_EQ(state.typeAhead, std::string(255, '\r'));
  for (const std::string& answer : Answers(255)) EXPECT_EQ(answer, "");
  EXPECT_EQ(state.typeAhead, "");

  std::string everyByte;
  for (int c = 0; c < 256; ++c) everyByte += static_cast<char>(c);
  // Escape is not stored, so the cursor sequences arrive as the plain text "[A[2J" and the line
  // after them is read normally.
  host->line.Receive(everyByte + "\r" + kEsc + "[A" + kEsc + "[2J\r20\r");
  // Character 13 ends the first line early and ";" stacks the rest of the next one; 127
  // erases the "~" before it.
  std::string printable;
  for (int c = 32; c < 126; ++c) printable += static_cast<char>(c);
  printable += '\x80';
  const std::size_t semicolon = printable.find(';');
  const std::vector<std::string> expected = {"", printable.substr(0, semicolon),
                                             printable.substr(semicolon + 1), "[A[2J", "20"};
  EXPECT_EQ(Answers(5), expected);
}

}  // namespace
}  // namespace tunx::testing

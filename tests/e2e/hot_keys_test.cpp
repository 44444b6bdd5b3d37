#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/door_call_fixture.h"

// The sysop's hot keys as an xterm sends them, typed at the console while a caller sits at
// the menu on the serial line.
namespace tunx::e2e {
namespace {

constexpr std::string_view kF8 = "\x1b[19~";
constexpr std::string_view kF9 = "\x1b[20~";
constexpr std::string_view kF10 = "\x1b[21~";

bool ShowsStatusLine(const TerminalScreen& screen) {
  static const std::regex kStatusLine(
      "   John Doe \\* \\[F8\\] ForceOff   \\[F9\\] Snoop   \\[F10\\] Chat \\* On at: "
      "[0-9]{2}:[0-9]{2}:[0-9]{2}");
  return std::regex_match(screen.Row(25), kStatusLine);
}

// The first row that starts with `text`, or 0. Local output overwrites the menu without
// erasing the rest of its rows.
int RowStarting(const TerminalScreen& screen, const std::string& text) {
  for (int row = 1; row <= 25; ++row)
    if (screen.Text(row, 1, static_cast<int>(text.size())) == text) return row;
  return 0;
}

bool Blank(const TerminalScreen& screen) {
  for (int row = 1; row <= 25; ++row)
    if (!screen.Row(row).empty()) return false;
  return true;
}

// A review line longer than the door's 4096-byte pieces leaves a piece at a time, each in
// the page's colours, and its line end comes after the last piece.
void LongLine(CallerBytes& bytes, const std::string& line) {
  constexpr std::size_t kPiece = 4096;
  std::size_t at = 0;
  for (; line.size() - at > kPiece; at += kPiece) bytes.Output(line.substr(at, kPiece), "", false);
  bytes.Line(line.substr(at));
}

class HotKeys : public DoorCallTest {
 protected:
  void SetUp() override {
    Start();
    ASSERT_NO_FATAL_FAILURE(ReachMenu(expected));
    ASSERT_TRUE(door->AwaitConsole(ShowsStatusLine)) << door->Report();
  }

  // The chat's opening: two empty lines and the greeting to the caller, the notice at the
  // console.
  void OpenChat() {
    door->Type(kF10);
    expected.Line().Line().Line("Yo!  This is " + def.sysopFirstName + ",");
    ASSERT_NO_FATAL_FAILURE(ExpectReceived(expected));
    door->AwaitConsoleText("SysOp - Hit ESC to exit chat mode");
  }

  CallerBytes expected{true};
};

TEST_F(HotKeys, F10ChatsUntilTheCallersEscapeAndSendsTheUntouchedPromptAgain) {
  ASSERT_NO_FATAL_FAILURE(OpenChat());
  door->Send("hi\r");
  expected.Raw("hi\r\n");
  ASSERT_NO_FATAL_FAILURE(ExpectReceived(expected));
  door->Type("ok\b");
  expected.Raw("ok\b \b");
  ASSERT_NO_FATAL_FAILURE(ExpectReceived(expected));
  // Both sides' keys on the console: the caller's line, then the sysop's with its last
  // character erased; the status line stays below.
  EXPECT_TRUE(door->AwaitConsole([](const TerminalScreen& screen) {
    const int greeting = RowStarting(screen, "Yo!  This is Hal,");
    return greeting != 0 && screen.Text(greeting + 1, 1, 3) == "hi " &&
           screen.Text(greeting + 2, 1, 2) == "o " && ShowsStatusLine(screen);
  })) << door->Report();

  door->Send("\x1b");
  expected.Line().Line("Chat mode terminated").Line(" SELECT A NUMBER ->");
  ASSERT_NO_FATAL_FAILURE(ExpectReceived(expected));
  ReturnToBbs(expected, def.bbsName);
}

TEST_F(HotKeys, TheSysopsEscapeEndsAChatAndAHalfTypedAnswerIsDropped) {
  Answer("12", expected);
  ASSERT_NO_FATAL_FAILURE(ExpectReceived(expected));
  ASSERT_NO_FATAL_FAILURE(OpenChat());
  door->Type("\x1b");
  // The last key the line editor stored comes again as a line; the answer starts afresh.
  expected.Line().Line("Chat mode terminated").Line("2");
  ASSERT_NO_FATAL_FAILURE(ExpectReceived(expected));
  ReturnToBbs(expected, def.bbsName);
}

TEST_F(HotKeys, F8AnsweredEmptyChangesNothingAndAnsweredTenTellsTheCaller) {
  door->Type(kF8);
  ASSERT_TRUE(door->AwaitConsole([](const TerminalScreen& screen) {
    return screen.Shows("Minutes till user forced off? [ 59 ] ") ||
           screen.Shows("Minutes till user forced off? [ 60 ] ");
  })) << door->Report();
  door->Type("\r");
  door->Type(kF8);
  door->Type("10\r");
  expected.Line("YOU MUST BE OFF in 10 minutes!")
      .Line("Please complete what you are doing within that time")
      .Line();
  ASSERT_NO_FATAL_FAILURE(ExpectReceived(expected));
  door->AwaitConsoleText("YOU MUST BE OFF in 10 minutes!");
  ReturnToBbs(expected, def.bbsName);
}

// F8 while the door is held in the middle of a long page by a caller who has stopped
// reading: it is served as soon as the line being sent has gone, not at the page prompt.
TEST_F(HotKeys, F8DuringALongPageIsServedBetweenTwoOfItsLines) {
  // Far more than the line's buffers hold: the door waits for room inside the page.
  const std::vector<std::string> lines = NumberedLines("TUNX1", 20, 16000);
  folder.WriteLines("TUNX1.TXT", lines);
  // The caller reads nothing of the page until the sysop has answered: no read of the
  // test's can race the door through the whole page first.
  door->StopReading();
  door->Send("1\r");
  expected.Typed("1\r");
  ASSERT_FALSE(door->AwaitExit(Millis(300)).has_value()) << door->Report();
  door->Type(kF8);
  door->Type("10\r");
  door->ResumeReading();

  // The answer's messages follow one of the page's whole lines, before the page prompt;
  // the answer is the one typed at the console.
  const auto withForceOffAfter = [&](std::size_t sent) {
    CallerBytes bytes = expected;
    bytes.Clear();
    for (std::size_t i = 0; i < sent; ++i) LongLine(bytes, lines[i]);
    bytes.Line("YOU MUST BE OFF in 10 minutes!")
        .Line("Please complete what you are doing within that time")
        .Line();
    for (std::size_t i = sent; i < lines.size(); ++i) LongLine(bytes, lines[i]);
    bytes.PagePrompt();
    return bytes;
  };
  const std::size_t size = withForceOffAfter(1).Bytes().size();
  door->PumpUntil([&] { return door->Received().size() >= size; }, kPatience);
  std::size_t servedAfter = 0;
  for (std::size_t sent = 1; sent <= lines.size() && servedAfter == 0; ++sent) {
    if (SameStream(door->Received(), withForceOffAfter(sent).Bytes())) servedAfter = sent;
  }
  ASSERT_NE(servedAfter, 0u) << door->Report();
  expected = withForceOffAfter(servedAfter);
  ExpectMenuAfter("q\r", expected);
  EXPECT_TRUE(ShowsStatusLine(door->Console())) << door->Report();
  ReturnToBbs(expected, def.bbsName);
}

TEST_F(HotKeys, F9SwitchesTheMirrorOffAndOnWithoutAWordToTheCaller) {
  door->Type(kF9);
  ASSERT_TRUE(door->AwaitConsole(Blank)) << door->Report();
  // Unmirrored: the caller's echo does not reach the console.
  Answer("1", expected);
  ASSERT_NO_FATAL_FAILURE(ExpectReceived(expected));
  EXPECT_TRUE(Blank(door->Console())) << door->Report();

  // Written on row 24, whose line end scrolls it up a row; the status line stays below.
  door->Type(kF9);
  ASSERT_TRUE(door->AwaitConsole([](const TerminalScreen& screen) {
    return screen.Row(23) == "SNOOP ON" && ShowsStatusLine(screen);
  })) << door->Report();
  door->Send("\b");
  expected.Raw("\b \b");
  ASSERT_NO_FATAL_FAILURE(ExpectReceived(expected));
  Answer("2", expected);
  ASSERT_NO_FATAL_FAILURE(ExpectReceived(expected));
  // Mirrored again from the next output on.
  EXPECT_TRUE(door->AwaitConsole([](const TerminalScreen& screen) {
    return screen.Row(24) == "2" && ShowsStatusLine(screen);
  })) << door->Report();
  Answer("0\r", expected);
  expected.ReturnToBbs(def.bbsName);
  EXPECT_EQ(door->AwaitExit(), 0) << door->Report();
  EXPECT_TRUE(SameStream(door->Received(), expected.Bytes())) << door->Report();
}

TEST(HotKeysInLocalMode, F10AndF9DoNothingAtTheLocalWorkstation) {
  DoorFolder folder;
  DoorDef def;
  def.comPort = "COM0";
  folder.WriteDoorDef(def);
  folder.WriteSysDropFile(SysDropFile{});
  DoorLaunch launch;
  launch.comVariable = "TUNX_COM0";
  DoorRun door(folder.Path(), launch);
  door.AwaitConsoleText("PRESS (C)ONTINUE OR (Q)UIT");
  door.Type("c\r");
  door.AwaitConsoleText(" SELECT A NUMBER ->");
  EXPECT_TRUE(ShowsStatusLine(door.Console())) << door.Report();
  door.Type(kF10);
  door.Type(kF9);
  door.Type("20\r");
  EXPECT_EQ(door.AwaitExit(), 0) << door.Report();
  const TerminalScreen& screen = door.Console();
  EXPECT_TRUE(screen.Shows("Returning to " + def.bbsName)) << door.Report();
  EXPECT_FALSE(screen.Shows("SysOp - Hit ESC")) << door.Report();
  EXPECT_FALSE(screen.Shows("BAD FILE NAME")) << door.Report();
}

}  // namespace
}  // namespace tunx::e2e

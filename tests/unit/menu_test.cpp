/*
 * Plays a caller at the title screen, the menu, the page prompt and the colour question, and
 * checks what he is sent. The answers are queued on the keyboard, the function under test runs,
 * and line.sent is compared with bytes built by CallerBytes or searched for a fragment. The title
 * and the menu keep asking until the call exits, so the answers queued for them finish with 20.
 * Files for the reader are written to the fake host before the menu runs.
 */
#include <string>
#include <string_view>

#include "expected/caller_bytes.h"
#include "expected/screen_texts.h"
#include "reader/menu.h"
#include "unit/whole_call_test.h"

namespace tunx::testing {
namespace {

constexpr std::string_view kPagePrompt = "PRESS (C)ONTINUE OR (Q)UIT";

using expected::CallerBytes;

// The parameter says whether the caller has colour. It must go to both ConnectCaller and
// CallerBytes, or the two sides would differ in their colour codes.
class MenuTest : public WholeCallTest, public ::testing::WithParamInterface<bool> {
 protected:
  bool Colour() const { return GetParam(); }
};

TEST_P(MenuTest, TheTitleScreenByteForByte) {
  ConnectCaller(Colour());
  host->keyboard.Type("q\r20\r");
  EXPECT_EQ(EndStatus(ShowTitleScreen), ExitStatus::kReturnedToBbs);
  CallerBytes bytes(Colour());
  // The parts are added in the order they are sent. Typed stands for the echo of the caller's own
  // keys, which is part of the bytes he receives.
  bytes.TitleScreen().Typed("q\r").Menu("07-04-1991", "12:00:00").Typed("20\r");
  bytes.ReturnToBbs("Night Owl BBS");
  EXPECT_EQ(host->line.sent, bytes.Bytes());
}

TEST_P(MenuTest, TheMenuByteForByte) {
  // A time other than the 12:00:00 of the other tests, so that the menu must have read the clock.
  host->clock.Set(12, 34, 56);
  ConnectCaller(Colour());
  host->keyboard.Type("20\r");
  EXPECT_EQ(EndStatus(RunMainMenu), ExitStatus::kReturnedToBbs);
  CallerBytes bytes(Colour());
  bytes.Menu("07-04-1991", "12:34:56").Typed("20\r").ReturnToBbs("Night Owl BBS");
  EXPECT_EQ(host->line.sent, bytes.Bytes());
}

INSTANTIATE_TEST_SUITE_P(ColourOnAndOff, MenuTest, ::testing::Bool());

class MenuAnswerTest : public WholeCallTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(MenuAnswerTest, AnAnswerOfNoEntryAsksAgainWithThePromptOnly) {
  ConnectCaller(false);
  host->keyboard.Type(GetParam() + "\r20\r");
  EXPECT_EQ(EndStatus(RunMainMenu), ExitStatus::kReturnedToBbs);
  CallerBytes bytes(false);
  // The refused answer is echoed and just the prompt follows; a second whole menu would make the
  // bytes differ.
  bytes.Menu("07-04-1991", "12:00:00").Typed(GetParam() + "\r").MenuPrompt();
  bytes.Typed("20\r").ReturnToBbs("Night Owl BBS");
  EXPECT_EQ(host->line.sent, bytes.Bytes());
}

// Answers are compared as typed, without trimming or reading them as numbers: "01", " 1" and "20 "
// are refused although 1 and 20 are entries. L is refused too, though the index file has that
// letter in its name.
INSTANTIATE_TEST_SUITE_P(Answers, MenuAnswerTest, ::testing::Values("19", "01", " 1", "1 ", "L", "", "20 "));

class IndexAnswerTest : public WholeCallTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(IndexAnswerTest, BothCasesOfAShowTheIndex) {
  ConnectCaller(false);
  host->WriteFile("TUNXL.TXT", "The index of reviews\r\n");
  // The c answers the page prompt after the file, and 20 is for the menu that is drawn next.
  host->keyboard.Type(GetParam() + "\rc\r20\r");
  EXPECT_EQ(EndStatus(RunMainMenu), ExitStatus::kReturnedToBbs);
  EXPECT_NE(host->line.sent.find("The index of reviews\r\n"), std::string::npos);
  // Back from the file, the whole menu is drawn again.
  EXPECT_EQ(Count(host->line.sent, expected::kMenuCredit), 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, IndexAnswerTest, ::testing::Values("A", "a"));

struct EntryCase {
  std::string answer;
  std::string fileName;  // empty: the answer returns to the BBS
};

// Googletest finds this through the type's namespace and prints the answer in its messages instead
// of the raw bytes of the struct.
void PrintTo(const EntryCase& c, std::ostream* out) { *out << "answer '" << c.answer << "'"; }

constexpr std::string_view kReviewFiles[] = {
    "TUNXL.TXT",  "TUNX1.TXT",  "TUNX2.TXT",  "TUNX3.TXT",  "TUNX4.TXT",
    "TUNX5.TXT",  "TUNX6.TXT",  "TUNX7.TXT",  "TUNX8.TXT",  "TUNX9.TXT",
    "TUNX10.TXT", "TUNX11.TXT", "TUNX12.TXT", "TUNX13.TXT", "TUNX14.TXT",
    "TUNX15.TXT", "TUNX16.TXT", "TUNX17.TXT", "TUNX18.TXT",
};

// A file's content is its own name in brackets, so the bytes sent tell which file was shown.
std::string ContentOf(std::string_view fileName) { return "<" + std::string(fileName) + ">"; }

class MenuEntryTest : public WholeCallTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(MenuEntryTest, EachEntryOpensItsOwnFile) {
  ConnectCaller(false);
  // All the files exist in every case, so an entry that opened a wrong one would show that file's
  // text and not just an empty page.
  for (std::string_view name : kReviewFiles) host->WriteFile(std::string(name), ContentOf(name) + "\r\n");
  const EntryCase& c = GetParam();
  // An empty fileName is the entry that leaves at once, so Enter is enough. The others must also
  // get past the file's page prompt and leave from the menu.
  host->keyboard.Type(c.answer + (c.fileName.empty() ? "\r" : "\rc\r20\r"));
  EXPECT_EQ(EndStatus(RunMainMenu), ExitStatus::kReturnedToBbs);
  EXPECT_EQ(state.viewFileName, c.fileName);
  for (std::string_view name : kReviewFiles) {
    // Checks both directions at once: the chosen file's text must be there and that of the other
    // files must not. For 20 no name matches, so none may appear.
    EXPECT_EQ(host->line.sent.find(ContentOf(name) + "\r\n") != std::string::npos, name == c.fileName) << name;
  }
}

// Number 19 is absent because it is no entry; it stands among the refused answers above.
INSTANTIATE_TEST_SUITE_P(
    AllEntries, MenuEntryTest,
    ::testing::Values(EntryCase{"A", "TUNXL.TXT"}, EntryCase{"a", "TUNXL.TXT"}, EntryCase{"1", "TUNX1.TXT"},
                      EntryCase{"2", "TUNX2.TXT"}, EntryCase{"3", "TUNX3.TXT"}, EntryCase{"4", "TUNX4.TXT"},
                      EntryCase{"5", "TUNX5.TXT"}, EntryCase{"6", "TUNX6.TXT"}, EntryCase{"7", "TUNX7.TXT"},
                      EntryCase{"8", "TUNX8.TXT"}, EntryCase{"9", "TUNX9.TXT"}, EntryCase{"10", "TUNX10.TXT"},
                      EntryCase{"11", "TUNX11.TXT"}, EntryCase{"12", "TUNX12.TXT"}, EntryCase{"13", "TUNX13.TXT"},
                      EntryCase{"14", "TUNX14.TXT"}, EntryCase{"15", "TUNX15.TXT"}, EntryCase{"16", "TUNX16.TXT"},
                      EntryCase{"17", "TUNX17.TXT"}, EntryCase{"18", "TUNX18.TXT"}, EntryCase{"20", ""}));

TEST_F(WholeCallTest, BackFromAFileTheMenuShowsTheTimeAnew) {
  ConnectCaller(false);
  // Only the menu's answer is queued. With the rest typed ahead there would be no wait at the page
  // prompt, and so no moment between the two menus to change the clock.
  host->keyboard.Type("1\r");
  // The missing file is shown empty; its page prompt is the first wait.
  AtFirstWait([this] {
    host->clock.Set(12, 3, 4);
    host->keyboard.Type("c\r20\r");
  });
  EXPECT_EQ(EndStatus(RunMainMenu), ExitStatus::kReturnedToBbs);
  EXPECT_EQ(Count(host->line.sent, "       12:00:00      "), 1);
  EXPECT_EQ(Count(host->line.sent, "       12:03:04      "), 1);
}

TEST_F(WholeCallTest, OnlyCOrQAnswersThePagePrompt) {
  ConnectCaller(false);
  // Five answers and so five prompts: "cc", "yes", "C " and "x" are refused, and the final "C" is
  // taken. A longer word or a blank after the letter is enough to be asked again.
  host->keyboard.Type("cc\ryes\rC \rx\rC\r");
  EXPECT_EQ(PagePrompt(), PageAnswer::kContinue);
  EXPECT_EQ(Count(host->line.sent, kPagePrompt), 5);
  host->keyboard.Type("q\r");
  EXPECT_EQ(PagePrompt(), PageAnswer::kQuit);
  host->keyboard.Type("Q\r");
  EXPECT_EQ(PagePrompt(), PageAnswer::kQuit);
  host->keyboard.Type("c\r");
  EXPECT_EQ(PagePrompt(), PageAnswer::kContinue);
}

struct ColourQuestionCase {
  float graphicsMode;
  float eightBitLine;
  std::string answer;  // empty with asked false: the question is not asked
  bool asked;
  float graphicsModeAfter;
};

class ColourQuestionTest : public WholeCallTest, public ::testing::WithParamInterface<ColourQuestionCase> {};

TEST_P(ColourQuestionTest, AskedOnlyOfAnEightBitCallerWithoutColour) {
  ConnectCaller(false);
  state.graphicsMode = GetParam().graphicsMode;
  state.eightBitLine = GetParam().eightBitLine;
  // Where the question is not asked, this Enter stays unread and does no harm.
  host->keyboard.Type(GetParam().answer + "\r");
  AskColorMode();
  const std::string& sent = host->line.sent;
  // The colour code and the question's text must appear together or not at all.
  EXPECT_EQ(sent.find("\x1b[33;40") != std::string::npos, GetParam().asked);
  EXPECT_EQ(sent.find("      Use COLOR (Y/N)? ") != std::string::npos, GetParam().asked);
  EXPECT_EQ(state.graphicsMode, GetParam().graphicsModeAfter);
}

// Only a single y or Y turns colour on. Other answers leave graphicsMode as it was: the last case
// starts with 0 and must still have 0 after "n".
INSTANTIATE_TEST_SUITE_P(
    Callers, ColourQuestionTest,
    ::testing::Values(ColourQuestionCase{kGraphicsColor, kEightBitLine, "", false, kGraphicsColor},
                      ColourQuestionCase{kGraphicsPlain, kSevenBitLine, "", false, kGraphicsPlain},
                      ColourQuestionCase{kGraphicsPlain, kEightBitLine, "y", true, kGraphicsColor},
                      ColourQuestionCase{kGraphicsPlain, kEightBitLine, "Y", true, kGraphicsColor},
                      ColourQuestionCase{kGraphicsPlain, kEightBitLine, "", true, kGraphicsPlain},
                      ColourQuestionCase{kGraphicsPlain, kEightBitLine, "yes", true, kGraphicsPlain},
                      ColourQuestionCase{0, kEightBitLine, "n", true, 0}));

class ReturnToBbsTest : public WholeCallTest {};

TEST_F(ReturnToBbsTest, SaysWhereTheCallerGoesAndClosesEverything) {
  ConnectCaller(false);
  host->WriteFile("TUNX1.TXT", "open\r\n");
  // Opened here and left open, so that the check below shows ReturnToBbs closing it.
  const int file = host->files.OpenInput("TUNX1.TXT");
  EXPECT_EQ(EndStatus(ReturnToBbs), ExitStatus::kReturnedToBbs);
  EXPECT_EQ(host->line.sent, "Returning to Night Owl BBS\r\n");
  EXPECT_FALSE(host->line.IsOpen());
  EXPECT_FALSE(host->files.IsOpen(file));
  // Nothing is written to the modem's registers, so DTR stays as it is and the caller keeps his
  // connection for the BBS. The log-off for silence lowers it instead.
  EXPECT_TRUE(host->uart.writes.empty());
}

TEST_F(ReturnToBbsTest, InLocalModeOnlyTheLocalScreenSeesIt) {
  state.localMode = true;
  state.bbsName = "";
  // Output checks the time limit, so the call's clock is started before anything is shown.
  StartCallClock();
  EXPECT_EQ(EndStatus(ReturnToBbs), ExitStatus::kReturnedToBbs);
  EXPECT_TRUE(ScreenShows("Returning to"));
  EXPECT_EQ(host->line.sent, "");
}

}  // namespace
}  // namespace tunx::testing

#include <string>
#include <string_view>

#include "expected/screen_texts.h"
#include "reader/menu.h"
#include "unit/whole_call_test.h"
#include "unit/wire.h"

namespace tunx::testing {
namespace {

constexpr std::string_view kPagePrompt = "PRESS (C)ONTINUE OR (Q)UIT";
constexpr std::string_view kMenuPrompt = " SELECT A NUMBER ->";


const Colors kWhiteOnBlue{7, 4};

void AddTitle(Wire& wire) {
  // The title follows the link set-up, whose state asks for no colour of its own.
  wire.Clear({7, 0, false})
      .Line(kWhiteOnBlue, "")
      .Clear(kWhiteOnBlue)
      .Line(kWhiteOnBlue, "The Tunexa Reader", 10, 21)
      .Item(kWhiteOnBlue, 12, 25, expected::kTitleNotice)
      .PromptItem(kWhiteOnBlue, 24, 28, kPagePrompt);
}

void AddMenu(Wire& wire, std::string_view date, std::string_view time) {
  const std::string bar(60, '\xDB');
  wire.Line({7, 0}, "").Clear({7, 0}).Line({7, 0}, expected::kMenuCredit, 1, 23);
  wire.Item({7, 0}, 2, 10, bar).Item({7, 0}, 22, 10, bar);
  for (int i = 0; i < 20; ++i) wire.Item({0, 2}, 3 + i, 15, expected::kMenuTexts[i]);
  for (int row = 8; row <= 11; ++row) wire.Item({1, 2}, row, 40, "\xDE");
  wire.Item({7, 1}, 8, 42, "The VANTROSE Reader  ")
      .Item({7, 1}, 9, 42, std::string(21, '\xDB'))
      .Item({7, 1}, 10, 42, "      " + std::string(date) + "     ")
      .Item({7, 1}, 11, 42, "       " + std::string(time) + "      ")
      .PromptItem(kWhiteOnBlue, 13, 42, kMenuPrompt);
}

void AddReturn(Wire& wire) {
  wire.Answer(kWhiteOnBlue, "20").Clear(kWhiteOnBlue).Line(kWhiteOnBlue, "Returning to Night Owl BBS");
}

class MenuTest : public WholeCallTest, public ::testing::WithParamInterface<bool> {
 protected:
  bool Colour() const { return GetParam(); }
};

TEST_P(MenuTest, TheTitleScreenByteForByte) {
  ConnectCaller(Colour());
  host->keyboard.Type("q\r20\r");
  EXPECT_EQ(EndStatus(ShowTitleScreen), ExitStatus::kReturnedToBbs);
  Wire wire(Colour());
  AddTitle(wire);
  wire.Answer(kWhiteOnBlue, "q");
  AddMenu(wire, "07-04-1991", "12:00:00");
  AddReturn(wire);
  EXPECT_EQ(host->line.sent, wire.Bytes());
}

TEST_P(MenuTest, TheMenuByteForByte) {
  host->clock.Set(12, 34, 56);
  ConnectCaller(Colour());
  host->keyboard.Type("20\r");
  EXPECT_EQ(EndStatus(RunMainMenu), ExitStatus::kReturnedToBbs);
  Wire wire(Colour());
  AddMenu(wire, "07-04-1991", "12:34:56");
  AddReturn(wire);
  EXPECT_EQ(host->line.sent, wire.Bytes());
}

INSTANTIATE_TEST_SUITE_P(ColourOnAndOff, MenuTest, ::testing::Bool());

class MenuAnswerTest : public WholeCallTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(MenuAnswerTest, AnAnswerOfNoEntryAsksAgainWithThePromptOnly) {
  ConnectCaller(false);
  host->keyboard.Type(GetParam() + "\r20\r");
  EXPECT_EQ(EndStatus(RunMainMenu), ExitStatus::kReturnedToBbs);
  Wire wire(false);
  AddMenu(wire, "07-04-1991", "12:00:00");
  wire.Answer(kWhiteOnBlue, GetParam()).PromptItem(kWhiteOnBlue, 13, 42, kMenuPrompt);
  AddReturn(wire);
  EXPECT_EQ(host->line.sent, wire.Bytes());
}

INSTANTIATE_TEST_SUITE_P(Answers, MenuAnswerTest, ::testing::Values("19", "01", " 1", "1 ", "L", "", "20 "));

class IndexAnswerTest : public WholeCallTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(IndexAnswerTest, BothCasesOfAShowTheIndex) {
  ConnectCaller(false);
  host->WriteFile("TUNXL.TXT", "The index of reviews\r\n");
  host->keyboard.Type(GetParam() + "\rc\r20\r");
  EXPECT_EQ(EndStatus(RunMainMenu), ExitStatus::kReturnedToBbs);
  EXPECT_NE(host->line.sent.find("The index of reviews\r\n"), std::string::npos);
  // Back from the file, the whole menu is drawn again.
  EXPECT_EQ(Count(host->line.sent, expected::kMenuCredit), 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, IndexAnswerTest, ::testing::Values("A", "a"));

TEST_F(WholeCallTest, BackFromAFileTheMenuShowsTheTimeAnew) {
  ConnectCaller(false);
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
  host->keyboard.Type(GetParam().answer + "\r");
  AskColorMode();
  const std::string& sent = host->line.sent;
  EXPECT_EQ(sent.find("\x1b[33;40") != std::string::npos, GetParam().asked);
  EXPECT_EQ(sent.find("      Use COLOR (Y/N)? ") != std::string::npos, GetParam().asked);
  EXPECT_EQ(state.graphicsMode, GetParam().graphicsModeAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Callers, ColourQuestionTest,
    ::testing::Values(ColourQuestionCase{2, -1, "", false, 2}, ColourQuestionCase{1, 0, "", false, 1},
                      ColourQuestionCase{1, -1, "y", true, 2}, ColourQuestionCase{1, -1, "Y", true, 2},
                      ColourQuestionCase{1, -1, "", true, 1}, ColourQuestionCase{1, -1, "yes", true, 1},
                      ColourQuestionCase{0, -1, "n", true, 0}));

class ReturnToBbsTest : public WholeCallTest {};

TEST_F(ReturnToBbsTest, SaysWhereTheCallerGoesAndClosesEverything) {
  ConnectCaller(false);
  host->WriteFile("TUNX1.TXT", "open\r\n");
  const int file = host->files.OpenInput("TUNX1.TXT");
  EXPECT_EQ(EndStatus(ReturnToBbs), ExitStatus::kReturnedToBbs);
  EXPECT_EQ(host->line.sent, "Returning to Night Owl BBS\r\n");
  EXPECT_FALSE(host->line.IsOpen());
  EXPECT_FALSE(host->files.IsOpen(file));
  EXPECT_TRUE(host->uart.Writes().empty());
}

TEST_F(ReturnToBbsTest, InLocalModeOnlyTheLocalScreenSeesIt) {
  state.localMode = true;
  state.bbsName = "";
  StartCallClock();
  EXPECT_EQ(EndStatus(ReturnToBbs), ExitStatus::kReturnedToBbs);
  EXPECT_TRUE(ScreenShows("Returning to"));
  EXPECT_EQ(host->line.sent, "");
}

}  // namespace
}  // namespace tunx::testing

/*
 * Plays calls up to the main menu and checks the bytes the caller gets on the way. A test adds to
 * a CallerBytes as it sends answers, so the expected screens must be appended in the order the
 * door sends them. The parameterised cases vary the drop file and the answers to the colour
 * question and the title prompt. The plain tests cover the menu's date and time, choices it
 * refuses, and the return to the BBS.
 */
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "e2e/door_call_fixture.h"

namespace tunx::e2e {
namespace {

struct ColorCase {
  const char* name;
  const char* graphics;  // line 20 of the drop file
  const char* dataBits;  // line 3
  std::optional<std::string> colorAnswer;  // nothing: the question must not be asked
  bool colorOn;
  std::vector<std::string> titleAnswers;  // the last one leaves the title screen
};

// GR or GRAPHICS in capitals turns colour on without a question, even on a 7-bit line. Other text,
// "gr" included, brings the question on an 8-bit line, where a lone y or Y means yes and "yes"
// counts as no.
const ColorCase kColorCases[] = {
    {"ColorFromDropFile", "GR", "8", std::nullopt, true, {"c\r"}},
    {"AskedAndAnsweredLowerY", "NG", "8", "y\r", true, {"C\r"}},
    {"AskedAndAnsweredUpperY", "", "8", "Y\r", true, {"q\r"}},
    {"AskedAndAnsweredN", "NG", "8", "n\r", false, {"Q\r"}},
    {"AskedAndAnsweredEmpty", "gr", "8", "\r", false, {"c\r"}},
    {"AskedAndAnsweredYes", "NG", "8", "yes\r", false, {"c\r"}},
    {"SevenBitLineIsNotAsked", "NG", "7", std::nullopt, false, {"c\r"}},
    {"SevenBitLineKeepsColorFromDropFile", "GRAPHICS", "7", std::nullopt, true, {"c\r"}},
    {"OtherTitleAnswersRepeatThePrompt", "GR", "8", std::nullopt, true,
     {"cc\r", "yes\r", "C \r", "\r", "q\r"}},
};

void PrintTo(const ColorCase& c, std::ostream* out) { *out << c.name; }

class TitleAndMenu : public DoorCallTest, public ::testing::WithParamInterface<ColorCase> {};

TEST_P(TitleAndMenu, SendsTheExactScreens) {
  const ColorCase& c = GetParam();
  sys.graphics = c.graphics;
  sys.dataBits = c.dataBits;
  Start();
  CallerBytes expected(true);
  ASSERT_NO_FATAL_FAILURE(ReachTitle(expected, c.colorAnswer, c.colorOn));
  for (std::size_t i = 0; i < c.titleAnswers.size(); ++i) {
    Answer(c.titleAnswers[i], expected);
    // The prompt comes again after an answer that is not accepted, so the last answer adds none:
    // five answers give four repeated prompts, then the menu.
    if (i + 1 < c.titleAnswers.size()) expected.PagePrompt();
  }
  expected.Menu();
  ASSERT_NO_FATAL_FAILURE(ExpectReceived(expected));
}

INSTANTIATE_TEST_SUITE_P(ColorCases, TitleAndMenu, ::testing::ValuesIn(kColorCases),
                         [](const auto& info) { return std::string(info.param.name); });

using Menu = DoorCallTest;

// Seconds since midnight of an HH:MM:SS text.
int SecondsOf(const std::string& time) {
  // Relies on two-digit fields at offsets 0, 3 and 6: "01:02:03" gives 3600 + 120 + 3 = 3723.
  return std::stoi(time.substr(0, 2)) * 3600 + std::stoi(time.substr(3, 2)) * 60 +
         std::stoi(time.substr(6, 2));
}

std::tm Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

TEST_F(Menu, ShowsTodaysDateAndTheTimeItWasDrawn) {
  // Taken before the door starts, and again once the menu has arrived, so the time drawn must lie
  // between the two readings.
  const std::tm before = Now();
  Start();
  CallerBytes expected(true);
  ASSERT_NO_FATAL_FAILURE(ReachMenu(expected));
  const std::tm after = Now();

  const std::string& received = door->Received();
  // The text written at a position: the bytes after its cursor sequence.
  auto writtenAt = [&](const std::string& position, std::size_t length) {
    const std::size_t at = received.find(position);
    // A missing position yields an empty text, which then fails the pattern check instead of
    // making substr throw.
    return at == std::string::npos ? std::string() : received.substr(at + position.size(), length);
  };
  // The field is 21 wide: 6 blanks, 10 characters of date, 5 blanks.
  const std::string dateItem = writtenAt("\x1b[10;42H", 21);
  ASSERT_THAT(dateItem, ::testing::MatchesRegex(" {6}[0-9]{2}-[0-9]{2}-[0-9]{4} {5}"));
  char today[16];
  std::strftime(today, sizeof today, "%m-%d-%Y", &after);
  EXPECT_EQ(dateItem.substr(6, 10), today);
  const std::string timeItem = writtenAt("\x1b[11;42H", 21);
  ASSERT_THAT(timeItem, ::testing::MatchesRegex(" {7}[0-9]{2}:[0-9]{2}:[0-9]{2} {6}"));
  // The pattern has already proved that digits stand here, so the conversion cannot throw.
  const int shown = SecondsOf(timeItem.substr(7, 8));
  const int from = before.tm_hour * 3600 + before.tm_min * 60 + before.tm_sec;
  const int to = after.tm_hour * 3600 + after.tm_min * 60 + after.tm_sec;
  if (from <= to) {  // not across midnight
    EXPECT_GE(shown, from);
    EXPECT_LE(shown, to);
  }
}

TEST_F(Menu, AnswersThatChooseNothingRepeatOnlyThePromptAndTwentyReturnsToTheBbs) {
  Start();
  CallerBytes expected(true);
  ASSERT_NO_FATAL_FAILURE(ReachMenu(expected));
  // The match is exact: a leading zero, a blank on either side or a number outside the list is
  // refused.
  for (const char* answer : {"19\r", "01\r", " 1\r", "1 \r", "L\r", "b\r", "\r", "21\r", "0\r"}) {
    SCOPED_TRACE(answer);
    Answer(answer, expected);
    expected.MenuPrompt();
    ASSERT_NO_FATAL_FAILURE(ExpectReceived(expected));
  }
  ReturnToBbs(expected, def.bbsName);
  EXPECT_FALSE(folder.Exists("ERRORS.DOR"));
}

TEST_F(Menu, ReturnsToTheBbsInPlainTextWithAnEmptyBbsName) {
  def.bbsName = "\"\"";  // quoted: an empty line would be skipped
  sys.graphics = "NG";
  sys.dataBits = "7";
  Start();
  CallerBytes expected(false);
  ASSERT_NO_FATAL_FAILURE(ReachMenu(expected));
  ReturnToBbs(expected, "");
}

}  // namespace
}  // namespace tunx::e2e

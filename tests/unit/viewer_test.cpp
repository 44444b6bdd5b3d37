#include <filesystem>
#include <string>
#include <vector>

#include "expected/caller_bytes.h"
#include "reader/menu.h"
#include "reader/viewer.h"
#include "unit/whole_call_test.h"

namespace tunx::testing {
namespace {

constexpr std::string_view kPagePrompt = "PRESS (C)ONTINUE OR (Q)UIT";

std::string LineText(int n, int longLine) {
  return n == longLine ? std::string(200, 'x') : "Review line " + std::to_string(n);
}

std::string TextFile(int lines, int longLine = 0) {
  std::string file;
  for (int n = 1; n <= lines; ++n) file += LineText(n, longLine) + "\r\n";
  return file;
}

// A cleared screen, the page's lines, the page prompt and the answer c, page after page.
std::string Pages(const std::vector<int>& sizes, int longLine = 0) {
  expected::CallerBytes bytes(false);
  int n = 1;
  for (int size : sizes) {
    bytes.Clear();
    for (int i = 0; i < size; ++i, ++n) bytes.Line(LineText(n, longLine));
    bytes.PagePrompt().Typed("c\r");
  }
  return bytes.Bytes();
}

class ViewerTest : public WholeCallTest {
 protected:
  ViewerTest() { ConnectCaller(false); }

  void View(const std::string& name) {
    state.viewFileName = name;
    ViewTextFile();
  }
  // A whole visit from the menu: the file choices and page answers, then 20.
  std::optional<ExitStatus> Visit(const std::string& answers) {
    host->keyboard.Type(answers + "20\r");
    return EndStatus(RunMainMenu);
  }
};

struct PageCase {
  int lines;
  int longLine;
  std::vector<int> pages;
};

void PrintTo(const PageCase& c, std::ostream* out) { *out << c.lines << " lines, long line " << c.longLine; }

class ViewerPagesTest : public ViewerTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(ViewerPagesTest, TwentyLinesFirstThenTwentyOne) {
  host->WriteFile("TUNX1.TXT", TextFile(GetParam().lines, GetParam().longLine));
  for (std::size_t i = 0; i < GetParam().pages.size(); ++i) host->keyboard.Type("c\r");
  View("TUNX1.TXT");
  EXPECT_EQ(host->line.sent, Pages(GetParam().pages, GetParam().longLine));
}

INSTANTIATE_TEST_SUITE_P(Files, ViewerPagesTest,
                         ::testing::Values(PageCase{62, 0, {20, 21, 21}}, PageCase{20, 0, {20}},
                                           PageCase{21, 0, {20, 1}}, PageCase{0, 0, {0}},
                                           PageCase{21, 5, {20, 1}}));

TEST_F(ViewerTest, AMissingFileIsCreatedEmptyAndShownAsSuch) {
  host->keyboard.Type("c\r");
  View("TUNX7.TXT");
  EXPECT_TRUE(host->FileExists("TUNX7.TXT"));
  EXPECT_EQ(host->ReadFile("TUNX7.TXT"), "");
  EXPECT_EQ(host->line.sent, Pages({0}));
}

TEST_F(ViewerTest, QuitStopsTheFileAndTheNextStartsAFreshPage) {
  host->WriteFile("TUNX1.TXT", TextFile(62));
  host->WriteFile("TUNX2.TXT", TextFile(25));
  host->keyboard.Type("q\r");
  View("TUNX1.TXT");
  EXPECT_EQ(host->line.sent.find("Review line 22"), std::string::npos);
  host->line.sent.clear();
  host->keyboard.Type("c\rc\r");
  View("TUNX2.TXT");
  EXPECT_EQ(host->line.sent, Pages({20, 5}));
}

TEST_F(ViewerTest, ShowingAFileLeavesItUnchanged) {
  const std::string review = "Side A\ttrack one  \r\n\x1b[1mloud\r\nno end of line";
  host->WriteFile("TUNX4.TXT", review);
  for (int i = 0; i < 2; ++i) {
    host->keyboard.Type("c\r");
    View("TUNX4.TXT");
  }
  EXPECT_EQ(host->ReadFile("TUNX4.TXT"), review);
  EXPECT_EQ(Count(host->line.sent, "Side A\ttrack one  \r\n"), 2);
}

TEST_F(ViewerTest, StackedAnswersPageThroughTheFile) {
  host->WriteFile("TUNX3.TXT", TextFile(62));
  EXPECT_EQ(Visit("3;c;c;c\r"), ExitStatus::kReturnedToBbs);
  EXPECT_NE(host->line.sent.find("Review line 62\r\n"), std::string::npos);
  EXPECT_EQ(Count(host->line.sent, kPagePrompt), 3);
  EXPECT_EQ(Count(host->line.sent, " SELECT A NUMBER ->"), 2);
}

TEST_F(ViewerTest, ABinaryFileIsABadFileModeAndTheNextFileStillOpens) {
  host->WriteFile("TUNX1.TXT", std::string("MZ header\r\n\x01\x00\x02 code\r\nmore\r\n", 26));
  host->WriteFile("TUNX2.TXT", "Second review\r\n");
  EXPECT_EQ(Visit("1\rc\r2\rc\r"), ExitStatus::kReturnedToBbs);
  const std::string& sent = host->line.sent;
  EXPECT_NE(sent.find("BAD FILE MODE\r\n"), std::string::npos);
  EXPECT_EQ(sent.find(std::string("\x01\x00", 2)), std::string::npos);
  EXPECT_NE(sent.find("Second review\r\n"), std::string::npos);
  EXPECT_FALSE(host->FileExists("ERRORS.DOR"));
}

TEST_F(ViewerTest, ADirectoryIsReportedAndTheMenuComesBack) {
  std::filesystem::create_directory(std::filesystem::path(host->Folder()) / "TUNX5.TXT");
  EXPECT_EQ(Visit("5\rc\r"), ExitStatus::kReturnedToBbs);
  EXPECT_NE(host->line.sent.find("PATH/FILE ACCESS ERROR\r\n"), std::string::npos);
  EXPECT_EQ(Count(host->line.sent, "The VANTROSE Reader"), 2);
}

TEST_F(ViewerTest, AFileAbandonedByAnErrorLeavesTheNextReadable) {
  host->WriteFile("TUNX1.TXT", TextFile(30));
  host->WriteFile("TUNX2.TXT", TextFile(3));
  // A failure at the first page prompt leaves the first file open behind the menu.
  AtFirstWait([this] {
    host->keyboard.Type("c\r");
    ReportError(ErrorCode::kDiskNotReady);
  });
  EXPECT_THROW(View("TUNX1.TXT"), BackToMainMenu);
  EXPECT_NE(host->line.sent.find("DISK NOT READY\r\n"), std::string::npos);
  host->line.sent.clear();
  host->keyboard.Type("c\r");
  View("TUNX2.TXT");
  EXPECT_EQ(host->line.sent, Pages({3}));
}

}  // namespace
}  // namespace tunx::testing

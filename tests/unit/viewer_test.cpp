#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Control bytes and NUL go out as they stand; a DOS end-of-file mark ends the text.
TEST_F(ViewerTest, LinesAreSentAsTheyAreUpToTheDosEndOfFileMark) {
  host->WriteFile("TUNX1.TXT",
                  std::string("MZ header\r\n\x01\x00\x02 code\r\nmore\r\n\x1a\r\nafter the mark\r\n", 44));
  host->keyboard.Type("c\r");
  View("TUNX1.TXT");
  expected::CallerBytes bytes(false);
  bytes.Page({"MZ header", std::string("\x01\x00\x02 code", 8), "more"}, 0, 3);
  bytes.PagePrompt().Typed("c\r");
  EXPECT_EQ(host->line.sent, bytes.Bytes());
  EXPECT_FALSE(host->FileExists("ERRORS.DOR"));
}

class ViewerLongLineTest : public WholeCallTest, public ::testing::WithParamInterface<bool> {};

// A line of any length goes out whole, a piece at a time: without colour byte for byte as
// one line, with colour each piece carrying the colours again.
TEST_P(ViewerLongLineTest, ALineOfAnyLengthIsSentWhole) {
  const bool colour = GetParam();
  ConnectCaller(colour);
  state.fgColor = 7;
  state.bgColor = 4;
  state.brightOn = kFlagOn;
  const std::string piece(kMaxLineBytes, 'x');
  host->WriteFile("TUNX1.TXT", "before\r\n" + piece + piece + "tail\r\nafter\r\n");
  host->keyboard.Type("c\r");
  state.viewFileName = "TUNX1.TXT";
  ViewTextFile();
  // Bright white on blue, the page's colours.
  expected::CallerBytes bytes(colour);
  bytes.Color("\x1b[37;44;1m").Page({"before"}, 0, 1);
  bytes.Output(piece, "", false).Output(piece, "", false).Line("tail").Line("after");
  EXPECT_TRUE(host->line.sent.starts_with(bytes.Bytes()));
  EXPECT_EQ(Count(host->line.sent, kPagePrompt), 1);
}

INSTANTIATE_TEST_SUITE_P(Colour, ViewerLongLineTest, ::testing::Bool());

TEST_F(ViewerTest, ADirectoryIsReportedAndTheMenuComesBack) {
  std::filesystem::create_directory(std::filesystem::path(host->Folder()) / "TUNX5.TXT");
  EXPECT_EQ(Visit("5\rc\r"), ExitStatus::kReturnedToBbs);
  EXPECT_NE(host->line.sent.find("PATH/FILE ACCESS ERROR\r\n"), std::string::npos);
  EXPECT_EQ(Count(host->line.sent, "The VANTROSE Reader"), 2);
}

TEST_F(ViewerTest, AFileAbandonedByAnErrorLeavesTheNextReadable) {
  host->WriteFile("TUNX1.TXT", TextFile(30));
  host->WriteFile("TUNX2.TXT", TextFile(3));
  // A failure at the first page prompt abandons the first file.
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

// Whichever way the viewer is left, it leaves its file closed: the menu and the rest of the
// call never hold a review open.
TEST_F(ViewerTest, TheFileIsClosedHoweverTheViewerIsLeft) {
  const struct {
    const char* name;
    const char* answers;  // at the first page prompt, and after it
    bool failAtPrompt;    // an error comes while the first page prompt waits
  } cases[] = {
      {"quit at a page prompt", "q\r", false},
      {"to the end of the file", "c\rc\r", false},
      {"an error that goes back to the menu", "c\r", true},
      {"an error whose page prompt is quit", "q\r", true},
  };
  host->WriteFile("TUNX1.TXT", TextFile(30));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int handle = 0;
    AtFirstWait([&] {
      handle = state.viewedFile;
      host->keyboard.Type(c.answers);
      if (c.failAtPrompt) ReportError(ErrorCode::kDiskNotReady);
    });
    try {
      View("TUNX1.TXT");
    } catch (const BackToMainMenu&) {
      EXPECT_TRUE(c.failAtPrompt);
    }
    ASSERT_NE(handle, 0);
    EXPECT_FALSE(host->files.IsOpen(handle));
    EXPECT_EQ(state.viewedFile, 0);
  }
}

// The door's own open files use up the descriptors the process may have, so the review
// cannot be opened: no message of the table fits that, so the trap logs it and ends the
// call. The child's exit status carries how the call ended.
TEST_F(ViewerTest, TooManyOpenFilesIsLoggedAndEndsTheCall) {
  host->WriteFile("TUNX1.TXT", TextFile(3));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = 64;
    setrlimit(RLIMIT_NOFILE, &limit);
    std::vector<int> spare;
    for (int fd = dup(0); fd >= 0; fd = dup(0)) spare.push_back(fd);
    for (int i = 0; i < 2; ++i) {
      close(spare.back());
      spare.pop_back();
      if (host->files.OpenInput("TUNX1.TXT") == 0) _exit(98);
    }
    const auto status = EndStatus([this] { View("TUNX1.TXT"); });
    _exit(status ? static_cast<int>(*status) : 99);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(ExitStatus::kError));
  EXPECT_TRUE(host->ReadFile("ERRORS.DOR").starts_with("Error > 67 File >TUNX Reader Date >"))
      << host->ReadFile("ERRORS.DOR");
}

}  // namespace
}  // namespace tunx::testing

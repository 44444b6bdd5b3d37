/*
 * Follows review files from the menu choice to the caller's screen, page by page. The first page
 * of a file holds up to 20 lines and later ones up to 21, and a prompt closes each page before the
 * next or the menu. Expected bytes are appended to a CallerBytes in the order the door must send
 * them, echoed keys included. Further tests cover keys typed ahead, plain text without colour, and
 * files that are no ordinary text: an endless device and a FIFO that stays silent.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "e2e/door_call_fixture.h"

namespace tunx::e2e {
namespace {

struct FileCase {
  const char* name;
  const char* choice;    // typed at the menu
  const char* fileName;  // the file it shows
  std::optional<std::vector<std::string>> lines;  // nothing: the file does not exist
  std::vector<std::size_t> pages;  // lines on each page
};

// Replaces the third line, so the list needs at least three. At 200 characters it is wider than an
// 80-column screen, yet it must take only one place in the page count.
std::vector<std::string> WithLongLine(std::vector<std::string> lines) {
  lines[2] = std::string(200, 'L');
  return lines;
}

// The page sizes follow from 20 lines first and 21 after that: 62 lines split into 20 + 21 + 21,
// and 41 into 20 + 21. An empty file still gets one page, with no lines and a prompt. The letter
// that opens TUNXL.TXT works in either case.
const FileCase kFileCases[] = {
    {"SixtyTwoLines", "3", "TUNX3.TXT", NumberedLines("TUNX3", 62), {20, 21, 21}},
    {"ExactlyTwentyLines", "A", "TUNXL.TXT", NumberedLines("TUNXL", 20), {20}},
    {"TwentyOneLines", "10", "TUNX10.TXT", NumberedLines("TUNX10", 21), {20, 1}},
    {"FortyOneLines", "a", "TUNXL.TXT", NumberedLines("TUNXL", 41), {20, 21}},
    {"LongLineCountsAsOne", "18", "TUNX18.TXT", WithLongLine(NumberedLines("TUNX18", 25)),
     {20, 5}},
    {"EmptyFile", "9", "TUNX9.TXT", std::vector<std::string>{}, {0}},
    {"MissingFileIsCreatedEmpty", "1", "TUNX1.TXT", std::nullopt, {0}},
};

void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

class Viewer : public DoorCallTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(Viewer, ShowsTheFilePageByPageThenTheMenu) {
  const FileCase& c = GetParam();
  if (c.lines) folder.WriteLines(c.fileName, *c.lines);
  // Read before the door starts, so the comparison at the end shows that viewing changed nothing,
  // and that a file the door had to create holds no text.
  const std::string before = folder.Read(c.fileName);
  const std::vector<std::string> lines = c.lines.value_or(std::vector<std::string>{});
  Start();
  CallerBytes expected(true);
  ASSERT_NO_FATAL_FAILURE(ReachMenu(expected));
  Answer(std::string(c.choice) + "\r", expected);
  std::size_t first = 0;
  // With 62 lines, first runs 0, 20, 41. The answer to the last page's prompt brings the menu, not
  // another page.
  for (std::size_t count : c.pages) {
    expected.Page(lines, first, count);
    expected.PagePrompt();
    first += count;
    ASSERT_NO_FATAL_FAILURE(ExpectReceived(expected));
    Answer("c\r", expected);
  }
  expected.Menu();
  ASSERT_NO_FATAL_FAILURE(ExpectReceived(expected));
  ASSERT_TRUE(folder.Exists(c.fileName));
  EXPECT_EQ(folder.Read(c.fileName), before);
}

INSTANTIATE_TEST_SUITE_P(Files, Viewer, ::testing::ValuesIn(kFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

using ViewerPrompt = DoorCallTest;

// Leaves the first file after one page. Were the page state carried over, the second file would
// open with 21 lines instead of 20.
TEST_F(ViewerPrompt, QuitLeavesTheFileAndTheNextFileStartsWithTwentyLines) {
  const std::vector<std::string> first = NumberedLines("TUNX5", 62);
  const std::vector<std::string> second = NumberedLines("TUNX6", 62);
  folder.WriteLines("TUNX5.TXT", first);
  folder.WriteLines("TUNX6.TXT", second);
  Start();
  CallerBytes expected(true);
  ASSERT_NO_FATAL_FAILURE(ReachMenu(expected));
  ASSERT_NO_FATAL_FAILURE(ExpectPage("5\r", first, 0, 20, expected));
  // Anything but C or Q asks again on the same page.
  for (const char* answer : {"yes\r", "x\r", "\r"}) {
    Answer(answer, expected);
    expected.PagePrompt();
  }
  ASSERT_NO_FATAL_FAILURE(ExpectMenuAfter("q\r", expected));
  ASSERT_NO_FATAL_FAILURE(ExpectPage("6\r", second, 0, 20, expected));
  ASSERT_NO_FATAL_FAILURE(ExpectMenuAfter("Q\r", expected));
}

TEST_F(ViewerPrompt, StackedAnswersTakeTheCallerThroughAFileWithoutWaiting) {
  const std::vector<std::string> lines = NumberedLines("TUNX3", 62);
  folder.WriteLines("TUNX3.TXT", lines);
  Start();
  CallerBytes expected(true);
  ASSERT_NO_FATAL_FAILURE(ReachMenu(expected));
  // One line of input holds four answers: 3 picks the file and each c answers one of its three
  // prompts. The echo of each c belongs after its own prompt, so the loop adds it there.
  Answer("3;c;c;c\r", expected);
  std::size_t first = 0;
  for (std::size_t count : {20, 21, 21}) {
    expected.Page(lines, first, count);
    expected.PagePrompt();
    expected.Typed("c\r");  // fed from the stacked answer
    first += count;
  }
  expected.Menu();
  ASSERT_NO_FATAL_FAILURE(ExpectReceived(expected));
}

// Keys the caller types while a page is still on its way, held up by a line they have
// stopped reading, answer the prompts after it as if typed there.
class KeysDuringAPage : public DoorCallTest, public ::testing::WithParamInterface<CallerLine> {};

TEST_P(KeysDuringAPage, AnswerThePromptsAfterIt) {
  // Lines far longer than a pty or a pipe holds for a caller who does not read.
  const std::vector<std::string> lines = NumberedLines("TUNX1", 41, 4000);
  folder.WriteLines("TUNX1.TXT", lines);
  // The two stdio variants need the door told to talk on standard input and output; the serial
  // variant keeps the fixture's port.
  if (GetParam() != CallerLine::kSerialPty) def.comPort = "STDIO";
  Start(GetParam());
  CallerBytes expected(true);
  ASSERT_NO_FATAL_FAILURE(ReachMenu(expected));
  Answer("1\r", expected);
  door->AwaitCallerText("TUNX1 line 3.");
  door->StopReading();
  // A caller who stops reading must hold the door up, not end it; the wait also gives the door
  // time to fill the line.
  ASSERT_FALSE(door->AwaitExit(Millis(300)).has_value()) << door->Report();
  door->Send("c\rq\r");
  door->ResumeReading();
  expected.Page(lines, 0, 20);
  expected.PagePrompt();
  // The keys show up after the prompts they answer, not in the middle of the page during which
  // they were sent.
  expected.Typed("c\r");
  expected.Page(lines, 20, 21);
  expected.PagePrompt();
  expected.Typed("q\r");
  expected.Menu();
  ASSERT_NO_FATAL_FAILURE(ExpectReceived(expected));
}

INSTANTIATE_TEST_SUITE_P(Lines, KeysDuringAPage,
                         ::testing::Values(CallerLine::kSerialPty, CallerLine::kStdioPty,
                                           CallerLine::kStdioPipes),
                         [](const auto& info) {
                           switch (info.param) {
                             case CallerLine::kSerialPty:
                               return std::string("SerialLine");
                             case CallerLine::kStdioPty:
                               return std::string("StdioTerminal");
                             default:
                               return std::string("StdioPipes");
                           }
                         });

TEST_F(ViewerPrompt, ShowsAFileInPlainTextWithoutColour) {
  const std::vector<std::string> lines = NumberedLines("TUNX7", 30);
  folder.WriteLines("TUNX7.TXT", lines);
  sys.graphics = "NG";
  sys.dataBits = "7";
  Start();
  CallerBytes expected(false);
  ASSERT_NO_FATAL_FAILURE(ReachMenu(expected));
  Answer("7\r", expected);
  // The 30 lines split into 20 and 10, the same paging as with colour.
  expected.Page(lines, 0, 20);
  expected.PagePrompt();
  ASSERT_NO_FATAL_FAILURE(ExpectPage("c\r", lines, 20, 10, expected));
}

// A review that never ends, linked to /dev/zero, streams to the caller until something ends
// the call: a stop signal, with its exit status, or the caller's hang-up.
struct EndlessCase {
  const char* name;
  std::function<void(DoorRun&)> end;
  int status;
};

// A hang-up signal and a lost line both end with status 1, while the two stop signals end with 5.
const EndlessCase kEndlessCases[] = {
    {"Sigterm", [](DoorRun& run) { kill(run.Pid(), SIGTERM); }, 5},
    {"Sigint", [](DoorRun& run) { kill(run.Pid(), SIGINT); }, 5},
    {"Sighup", [](DoorRun& run) { kill(run.Pid(), SIGHUP); }, 1},
    {"HangUp", [](DoorRun& run) { run.HangUp(); }, 1},
};

void PrintTo(const EndlessCase& c, std::ostream* out) { *out << c.name; }

class EndlessReview : public DoorCallTest, public ::testing::WithParamInterface<EndlessCase> {};

TEST_P(EndlessReview, StreamsUntilTheCallIsEnded) {
  // The device never supplies a line ending, so a door that waited for a whole line before sending
  // would show the caller nothing.
  std::filesystem::create_symlink("/dev/zero", folder.PathOf("TUNX2.TXT"));
  Start();
  CallerBytes expected(true);
  ASSERT_NO_FATAL_FAILURE(ReachMenu(expected));
  Answer("2\r", expected);
  // Far more than one line's worth of the file has reached the caller.
  door->AwaitCallerBytes(expected.Bytes().size() + 20 * 4096);
  GetParam().end(*door);
  // Only the status is checked, since how much was streamed before the end depends on timing.
  EXPECT_EQ(door->AwaitExit(), GetParam().status) << door->Report();
}

INSTANTIATE_TEST_SUITE_P(Ends, EndlessReview, ::testing::ValuesIn(kEndlessCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A FIFO whose writer never writes has nothing to show: an empty page, then the menu.
TEST_F(ViewerPrompt, AReviewFromASilentFifoShowsAnEmptyPage) {
  const std::string fifo = folder.PathOf("TUNX4.TXT");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  // On Linux, opening a FIFO for both reading and writing does not wait for a peer. Holding it
  // open keeps a write end alive, so the door finds no data rather than an end of file; it is
  // closed only after the menu is back.
  const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  Start();
  CallerBytes expected(true);
  ASSERT_NO_FATAL_FAILURE(ReachMenu(expected));
  ASSERT_NO_FATAL_FAILURE(ExpectPage("4\r", {}, 0, 0, expected));
  ASSERT_NO_FATAL_FAILURE(ExpectMenuAfter("c\r", expected));
  close(writer);
}

}  // namespace
}  // namespace tunx::e2e

#include "platform/files.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/error_report.h"
#include "platform/file_input.h"
#include "platform/stop_signals.h"
#include "support/temp_folder.h"

namespace tunx::testing {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using namespace std::string_literals;

std::vector<int> reported;

void RecordCode(int code) { reported.push_back(code); }

// The block-at-a-time scan must stop at a set byte wherever it falls in or across a block,
// for every byte of the set, among bytes of every value, and never look past the length.
TEST(ByteSetTest, CountsTheBytesBeforeTheFirstSetByteWhereverItFalls) {
  constexpr ByteSet kSets[] = {ByteSet("\r\n"), ByteSet(",\r\n"), ByteSet("\""),
                               ByteSet("\x80\xff\x01"), ByteSet(" \t\r\n")};
  const std::string_view kSetBytes[] = {"\r\n", ",\r\n", "\"", "\x80\xff\x01", " \t\r\n"};
  for (std::size_t set = 0; set < std::size(kSets); ++set) {
    std::string others;
    for (int value = 0; value < 256; ++value) {
      if (!kSets[set].Has(static_cast<char>(value))) others += static_cast<char>(value);
    }
    for (std::size_t length = 0; length <= 40; ++length) {
      for (std::size_t at = 0; at <= length; ++at) {
        for (const char stop : kSetBytes[set]) {
          SCOPED_TRACE(::testing::Message() << "set " << set << ", length " << length << ", at "
                                          << at << ", byte " << int{static_cast<unsigned char>(stop)});
          // Other bytes from a different point of the list each time, the stop at `at`,
          // and a stop just past the end that must not be seen.
          std::string bytes;
          for (std::size_t i = 0; i < length; ++i) bytes += others[(i * 37 + at) % others.size()];
          if (at < length) bytes[at] = stop;
          bytes += stop;
          EXPECT_EQ(kSets[set].CountOthers(bytes.data(), length), at);
        }
      }
    }
  }
}

// Files rooted in a fresh temporary folder, with an error handler that records each code
// and lets the operation carry on.
class FilesTest : public ::testing::Test {
 protected:
  FilesTest() : files_(folder_.Path()) {
    reported.clear();
    SetErrorHandler(RecordCode);
  }
  ~FilesTest() override {
    SetErrorHandler(nullptr);
    files_.CloseAll();
  }

  std::string Path(const std::string& name) const { return folder_.PathOf(name); }
  void Write(const std::string& name, const std::string& contents) const {
    folder_.Write(name, contents);
  }
  std::string Read(const std::string& name) const { return folder_.Read(name); }
  // The codes reported since the last call.
  static std::vector<int> TakeCodes() { return std::exchange(reported, {}); }
  // Runs `body` in a child process and gives the child's exit status (its return value), or
  // nothing when it has not ended within the time limit, when it is killed.
  static std::optional<int> RunInChild(const std::function<int()>& body, int limitMs = 5000) {
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) _exit(body());
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    pollfd ended{pidfd, POLLIN, 0};
    const bool inTime = pidfd >= 0 && poll(&ended, 1, limitMs) == 1;
    if (pidfd >= 0) close(pidfd);
    if (!inTime) kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (!inTime || !WIFEXITED(status)) return std::nullopt;
    return WEXITSTATUS(status);
  }

  const support::TempFolder folder_{"tunx-files"};
  Files files_;
};

// Text: items, lines and line pieces.

// A file's contents and the items or lines read from it.
struct TextCase {
  const char* name;
  std::string contents;
  std::vector<std::string> expected;
};

// A line of a megabyte, and the part of it that is kept.
const std::string kLong(1 << 20, 'A');
const std::string kKept(kMaxLineBytes, 'A');

const TextCase kItemCases[] = {
    {"door.def", "JOHN\r\nSMITH\r\n/bbs/PCBOARD.SYS\r\nCOM1\r\nTUNX BBS\r\n5\r\n60\r\n",
     {"JOHN", "SMITH", "/bbs/PCBOARD.SYS", "COM1", "TUNX BBS", "5", "60"}},
    {"quoted with commas", "\"Smith, Jones BBS\"\r\nNEXT\r\n", {"Smith, Jones BBS", "NEXT"}},
    {"text after a closing quote", "\"A\" junk, B\r\n\"C\"\"D\"\r\nE", {"A", "B", "C", "E"}},
    {"quote left open", "X\r\n\"to the end", {"X", "to the end"}},
    {"quoted over a line end", "\"one\r\ntwo\"\r\nthree", {"one\r\ntwo", "three"}},
    {"unquoted comma shifts", "Smith, Jones BBS\r\n5\r\n", {"Smith", "Jones BBS", "5"}},
    {"empty items between commas", "A,,B,\r\nC", {"A", "", "B", "C"}},
    {"blank lines and leading blanks", "\r\n\r\n   A\r\n \t \r\n\n\tB", {"A", "B"}},
    {"cr only", "A\rB\r\rC", {"A", "B", "C"}},
    {"lf only", "A\nB\n\nC\n", {"A", "B", "C"}},
    {"trailing blanks", "COM1   \t\r\nX  ,Y \n", {"COM1", "X", "Y"}},
    {"bytes as they are", "A\0B\x80\xFF\x1B[0m\r\n"s, {"A\0B\x80\xFF\x1B[0m"s}},
    {"ctrl-z ends the text", "A\r\nB\x1A,C\r\nD\r\n", {"A", "B"}},
    {"ctrl-z inside quotes", "\"A\x1A\"\r\nB\r\n", {"A"}},
    {"megabyte item", kLong + "\r\nNEXT\r\n", {kKept, "NEXT"}},
    {"megabyte quoted item", "\"" + kLong + "\", X\r\nNEXT", {kKept, "X", "NEXT"}},
    {"empty file", "", {}},
};

// Every case reads all its items, and one more that must report reading past the end.
TEST_F(FilesTest, ItemsFollowTheDefinitionFileRules) {
  for (const TextCase& c : kItemCases) {
    SCOPED_TRACE(c.name);
    Write("ITEMS.DEF", c.contents);
    const int handle = files_.OpenInput("ITEMS.DEF");
    ASSERT_GT(handle, 0);
    for (const std::string& expected : c.expected) EXPECT_EQ(files_.ReadItem(handle), expected);
    EXPECT_THAT(TakeCodes(), IsEmpty());
    EXPECT_EQ(files_.ReadItem(handle), "");
    EXPECT_THAT(TakeCodes(), ElementsAre(ErrorCode::kInputPastEnd));
    files_.Close(handle);
  }
}

TEST_F(FilesTest, BinaryGarbageReadsAsBoundedItemsAndLines) {
  std::mt19937 random(1991);
  std::string garbage(256 * 1024, '\0');
  for (char& byte : garbage) byte = static_cast<char>(random());
  // Long runs without a line end or comma, so that the limit is reached too.
  garbage.replace(1000, 20000, 20000, 'Z');
  Write("GARBAGE.BIN", garbage);
  for (const bool items : {true, false}) {
    SCOPED_TRACE(items ? "items" : "lines");
    const int handle = files_.OpenInput("GARBAGE.BIN");
    std::size_t reads = 0;
    while (TakeCodes().empty() && reads <= garbage.size()) {
      const std::string text = items ? files_.ReadItem(handle) : files_.ReadLine(handle);
      EXPECT_LE(text.size(), kMaxLineBytes);
      ++reads;
    }
    EXPECT_TRUE(files_.AtEnd(handle));
    EXPECT_LE(reads, garbage.size());
  }
}

// The file is read a block at a time: these lines put a CR LF across the edge of the first
// block, or a line end right after it.
const std::string kEdge(kFileBlockBytes - 1, 'e');

const TextCase kLineCases[] = {
    {"crlf", "one\r\ntwo\r\n", {"one", "two"}},
    {"cr only", "one\rtwo\r", {"one", "two"}},
    {"lf only", "one\ntwo\n", {"one", "two"}},
    {"mixed ends and empty lines", "a\r\n\r\nb\n\rc\r\rd", {"a", "", "b", "", "c", "", "d"}},
    {"final line without end", "one\r\nlast", {"one", "last"}},
    {"only a line end", "\r\n", {""}},
    {"bytes as they are", "A\0B\x80\xFF\x1B\r\n"s, {"A\0B\x80\xFF\x1B"s}},
    {"ctrl-z ends the text", "one\r\ntw\x1Ao\r\nthree\r\n", {"one", "tw"}},
    {"ctrl-z after the last line", "one\r\n\x1A", {"one"}},
    {"blanks kept", "  indented, with comma  \r\n", {"  indented, with comma  "}},
    {"overlong line", std::string(5000, 'A') + "\r\nnext\r\n", {kKept, "next"}},
    {"megabyte line", kLong + "\rnext", {kKept, "next"}},
    {"line of the limit", kKept + "\r\nnext", {kKept, "next"}},
    {"crlf across the block edge", kEdge + "\r\nnext", {kEdge.substr(0, kMaxLineBytes), "next"}},
    {"line end after the block", kEdge + "e\nnext", {kEdge.substr(0, kMaxLineBytes), "next"}},
    {"crlf of a short line across the block edge",
     kEdge.substr(0, kFileBlockBytes - 6) + "\r\nabc\r\nnext",
     {kEdge.substr(0, kMaxLineBytes), "abc", "next"}},
};

// Every case reads lines until AtEnd, then once more, which must report reading past the end.
TEST_F(FilesTest, LinesEndAtCrCrLfOrLfAndNeverShift) {
  for (const TextCase& c : kLineCases) {
    SCOPED_TRACE(c.name);
    Write("LINES.TXT", c.contents);
    const int handle = files_.OpenInput("LINES.TXT");
    ASSERT_GT(handle, 0);
    std::vector<std::string> lines;
    while (!files_.AtEnd(handle) && lines.size() <= c.expected.size()) {
      lines.push_back(files_.ReadLine(handle));
    }
    EXPECT_EQ(lines, c.expected);
    EXPECT_THAT(TakeCodes(), IsEmpty());
    EXPECT_EQ(files_.ReadLine(handle), "");
    EXPECT_THAT(TakeCodes(), ElementsAre(ErrorCode::kInputPastEnd));
    files_.Close(handle);
  }
}

const TextCase kPieceCases[] = {
    {"short lines", "one\r\ntwo", {"one", "two"}},
    {"line of the limit", kKept + "\r\nnext", {kKept, "next"}},
    {"one byte past the limit", kKept + "x\r\n", {kKept + "x"}},
    {"megabyte line", kLong + "\r\nnext\r\n", {kLong, "next"}},
    {"crlf across the block edge", kEdge + "\r\nnext", {kEdge, "next"}},
    {"nul bytes", "A\0B\r\n\0\r\n"s, {"A\0B"s, "\0"s}},
    {"ctrl-z in a long line", kLong + "\x1A" + kLong, {kLong}},
};

// Every piece but a line's last holds kMaxLineBytes, and put together the pieces give each
// line whole.
TEST_F(FilesTest, LinePiecesPutTogetherGiveEveryLineWhole) {
  for (const TextCase& c : kPieceCases) {
    SCOPED_TRACE(c.name);
    Write("LINES.TXT", c.contents);
    const int handle = files_.OpenInput("LINES.TXT");
    ASSERT_GT(handle, 0);
    std::vector<std::string> lines;
    bool lineEnded = true;
    LinePiece piece;
    while (!files_.AtEnd(handle) && lines.size() <= c.expected.size()) {
      files_.ReadLinePiece(handle, piece);
      if (lineEnded) lines.emplace_back();
      lines.back() += piece.text;
      EXPECT_LE(piece.text.size(), kMaxLineBytes);
      if (!piece.lineEnds) {
        EXPECT_EQ(piece.text.size(), kMaxLineBytes);
      }
      lineEnded = piece.lineEnds;
    }
    EXPECT_TRUE(lineEnded);
    EXPECT_EQ(lines, c.expected);
    EXPECT_THAT(TakeCodes(), IsEmpty());
    files_.ReadLinePiece(handle, piece);
    EXPECT_EQ(piece.text, "");
    EXPECT_THAT(TakeCodes(), ElementsAre(ErrorCode::kInputPastEnd));
    files_.Close(handle);
  }
}

TEST_F(FilesTest, TheSameFileOpenTwiceReadsOnItsOwnUnderEachHandle) {
  Write("TUNX1.TXT", "one\r\ntwo\r\n");
  const int first = files_.OpenInput("TUNX1.TXT");
  const int second = files_.OpenInput("TUNX1.TXT");
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  EXPECT_NE(first, second);
  EXPECT_EQ(files_.ReadLine(first), "one");
  EXPECT_EQ(files_.ReadLine(first), "two");
  files_.Close(first);
  EXPECT_FALSE(files_.IsOpen(first));
  EXPECT_TRUE(files_.IsOpen(second));
  EXPECT_EQ(files_.ReadLine(second), "one");
  EXPECT_THAT(TakeCodes(), IsEmpty());
}

// Records of the message file.

std::string Record(char fill) { return std::string(128, fill); }

// Five full records, A to E, and 60 bytes of a sixth.
class RecordsTest : public FilesTest {
 protected:
  RecordsTest() {
    Write("MESSAGES", Record('A') + Record('B') + Record('C') + Record('D') + Record('E') +
                          std::string(60, 'F'));
    handle_ = files_.OpenInput("MESSAGES");
  }
  int handle_ = 0;
};

TEST_F(RecordsTest, RecordsAreReadByNumberFromOne) {
  EXPECT_EQ(files_.ReadRecord(handle_, 2), Record('B'));
  EXPECT_EQ(files_.ReadRecord(handle_, 5), Record('E'));
  EXPECT_EQ(files_.ReadRecord(handle_, 1), Record('A'));
  EXPECT_EQ(files_.ReadRecord(handle_, 3, 64), std::string(64, 'B'));
  EXPECT_THAT(TakeCodes(), IsEmpty());
  // Reading records leaves the file's line reading at its start.
  EXPECT_EQ(files_.ReadLine(handle_).substr(0, 3), "AAA");
}

TEST_F(RecordsTest, RecordsPastTheEndOrWithoutANumberAreReported) {
  struct Case {
    long number;
    int code;
  };
  const Case cases[] = {
      {6, ErrorCode::kInputPastEnd},  // only 60 of its 128 bytes exist
      {7, ErrorCode::kInputPastEnd},
      {LONG_MAX, ErrorCode::kInputPastEnd},
      {0, ErrorCode::kBadFileNameOrNumber},
      {-3, ErrorCode::kBadFileNameOrNumber},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(files_.ReadRecord(handle_, c.number), "");
    EXPECT_THAT(TakeCodes(), ElementsAre(c.code));
  }
}

// Writes: the log and the empty review file.

TEST_F(FilesTest, AppendLineCreatesTheFileAndKeepsEarlierLines) {
  EXPECT_EQ(files_.AppendLine("ERRORS.DOR", "Error > 62 File >TUNX Reader"), "");
  EXPECT_EQ(Read("ERRORS.DOR"), "Error > 62 File >TUNX Reader\r\n");

  Write("OLD.DOR", "first\r\n");
  EXPECT_EQ(files_.AppendLine("OLD.DOR", "second"), "");
  EXPECT_EQ(files_.AppendLine(Path("OLD.DOR"), ""), "");
  EXPECT_EQ(files_.AppendLine("OLD.DOR", "unix", "\n"), "");
  EXPECT_EQ(Read("OLD.DOR"), "first\r\nsecond\r\n\r\nunix\n");
  // A link to a regular file is that file, as the node launcher links the shared logs.
  std::filesystem::create_symlink(Path("OLD.DOR"), Path("LINK.DOR"));
  EXPECT_EQ(files_.AppendLine("LINK.DOR", "linked"), "");
  EXPECT_TRUE(Read("OLD.DOR").ends_with("unix\nlinked\r\n"));
  EXPECT_THAT(TakeCodes(), IsEmpty());
}

// Only a regular file is a log. Whatever else stands in its place is refused at once,
// never waited on, and never reported to the error handler: the reason is returned.
TEST_F(FilesTest, ALogThatCannotBeWrittenSaysWhyWithoutWaiting) {
  ASSERT_EQ(mkfifo(Path("FIFO").c_str(), 0644), 0);
  std::filesystem::create_symlink(Path("FIFO"), Path("FIFOLINK.DOR"));
  std::filesystem::create_symlink("/dev/full", Path("FULL.DOR"));
  std::filesystem::create_symlink("/dev/null", Path("NULL.DOR"));
  std::filesystem::create_directory(Path("DIR.DOR"));
  struct Case {
    const char* name;
    const char* why;
  };
  const Case cases[] = {
      {"FIFO", "not a regular file"},         {"FIFOLINK.DOR", "not a regular file"},
      {"FULL.DOR", "not a regular file"},     {"NULL.DOR", "not a regular file"},
      {"DIR.DOR", "Is a directory"},          {"NODIR/ERRORS.DOR", "No such file or directory"},
  };
  // With a reader at the FIFO's other end and without one.
  for (const bool reader : {false, true}) {
    const int readEnd = reader ? open(Path("FIFO").c_str(), O_RDONLY | O_NONBLOCK) : -1;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (reader ? " with a reader" : ""));
      const auto status = RunInChild(
          [&] { return files_.AppendLine(c.name, "line") == c.why ? 0 : 1; }, 2000);
      EXPECT_EQ(status, 0);
    }
    if (readEnd >= 0) {
      char byte = 0;
      EXPECT_LE(read(readEnd, &byte, 1), 0) << "a line reached the FIFO";
      close(readEnd);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(Path("NODIR")));
  EXPECT_THAT(TakeCodes(), IsEmpty());
}

// Past the file-size limit (as on a full disk) the line is left out whole, and why is
// said.
TEST_F(FilesTest, ALineThatDoesNotFitIsLeftOutWholeAndSaysWhy) {
  Write("ERRORS.DOR", "first\r\n");
  const auto status = RunInChild([this] {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{10, 10};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    return files_.AppendLine("ERRORS.DOR", "a line too long to fit") == "File too large" ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Read("ERRORS.DOR"), "first\r\n");
}

// Doors on several nodes log into the same file at the same moments.
TEST_F(FilesTest, AppendsFromSeveralProcessesNeverMixWithinALine) {
  constexpr int kProcesses = 8;
  constexpr int kLines = 200;
  const std::string padding(1500, '.');
  std::vector<pid_t> children;
  for (int node = 0; node < kProcesses; ++node) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Files own(folder_.Path());
      for (int line = 0; line < kLines; ++line) {
        const std::string text = std::to_string(node) + " " + std::to_string(line) + padding;
        if (!own.AppendLine("ERRORS.DOR", text).empty()) _exit(1);
      }
      _exit(0);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  std::istringstream log(Read("ERRORS.DOR"));
  std::vector<int> linesOfNode(kProcesses, 0);
  int mixed = 0;
  for (std::string line; std::getline(log, line);) {
    int node = -1;
    int number = -1;
    std::istringstream(line) >> node >> number;
    const bool whole = node >= 0 && node < kProcesses && number == linesOfNode[node] &&
                       line.ends_with(padding + "\r");
    if (whole) {
      ++linesOfNode[node];
    } else {
      ++mixed;
    }
  }
  EXPECT_EQ(mixed, 0);
  EXPECT_THAT(linesOfNode, Each(kLines));
}

TEST_F(FilesTest, CreateEmptyMakesAMissingFileAndLeavesAnExistingOne) {
  EXPECT_FALSE(files_.Exists("TUNX3.TXT"));
  files_.CreateEmpty("TUNX3.TXT");
  EXPECT_TRUE(files_.Exists("TUNX3.TXT"));
  EXPECT_EQ(Read("TUNX3.TXT"), "");

  Write("TUNX4.TXT", "review\r\n");
  ASSERT_EQ(chmod(Path("TUNX4.TXT").c_str(), 0444), 0);
  files_.CreateEmpty("TUNX4.TXT");
  EXPECT_EQ(Read("TUNX4.TXT"), "review\r\n");
  EXPECT_TRUE(files_.Exists(Path("TUNX4.TXT")));
  EXPECT_FALSE(files_.Exists("NODIR/TUNX4.TXT"));
  EXPECT_THAT(TakeCodes(), IsEmpty());
}

// Failures and the codes they report.

TEST_F(FilesTest, FailedOpensReportTheCodeThatNamesWhatIsWrong) {
  Write("FILE.TXT", "text\r\n");
  std::filesystem::create_directory(Path("SUB"));
  struct Case {
    const char* path;
    int code;
  };
  const Case cases[] = {
      {"MISSING.TXT", ErrorCode::kFileNotFound},
      {"SUB/MISSING.TXT", ErrorCode::kFileNotFound},
      {"NODIR/FILE.TXT", ErrorCode::kPathNotFound},
      {"NODIR/DEEPER/FILE.TXT", ErrorCode::kPathNotFound},
      {"FILE.TXT/INSIDE.TXT", ErrorCode::kPathNotFound},
      {"SUB", ErrorCode::kPathFileAccessError},
      {"", ErrorCode::kPathFileAccessError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(files_.OpenInput(c.path), 0);
    EXPECT_THAT(TakeCodes(), ElementsAre(c.code));
  }
}

TEST_F(FilesTest, AbsolutePathsAndTheRootBothFindAFile) {
  Write("FILE.TXT", "one\r\n");
  for (const std::string& path : {std::string("FILE.TXT"), Path("FILE.TXT")}) {
    const int handle = files_.OpenInput(path);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(files_.ReadLine(handle), "one");
  }
  std::error_code ignored;
  Files absoluteOnly("/nonexistent-root");
  EXPECT_GT(absoluteOnly.OpenInput(Path("FILE.TXT")), 0);
  EXPECT_THAT(TakeCodes(), IsEmpty());
}

// Root reads through any permission bits, so the open runs in a child that has given up
// root; the child's exit status carries the code.
TEST_F(FilesTest, AnUnreadableFileReportsPermissionDenied) {
  Write("LOCKED.TXT", "secret\r\n");
  ASSERT_EQ(chmod(Path("LOCKED.TXT").c_str(), 0), 0);
  ASSERT_EQ(chmod(folder_.Path().c_str(), 0755), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(1);
    const int handle = files_.OpenInput("LOCKED.TXT");
    const std::vector<int> codes = TakeCodes();
    _exit(handle == 0 && codes.size() == 1 ? codes[0] : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), ErrorCode::kPermissionDenied);
}

TEST_F(FilesTest, ReadsPastTheEndReportInputPastEnd) {
  Write("EMPTY.TXT", "");
  Write("BLANKS.TXT", "  \r\n\t\n");
  for (const char* name : {"EMPTY.TXT", "BLANKS.TXT"}) {
    SCOPED_TRACE(name);
    const int handle = files_.OpenInput(name);
    EXPECT_EQ(files_.ReadItem(handle), "");
    EXPECT_THAT(TakeCodes(), ElementsAre(ErrorCode::kInputPastEnd));
  }
  const int handle = files_.OpenInput("EMPTY.TXT");
  EXPECT_TRUE(files_.AtEnd(handle));
  EXPECT_EQ(files_.ReadLine(handle), "");
  EXPECT_EQ(files_.ReadRecord(handle, 1), "");
  EXPECT_THAT(TakeCodes(), ElementsAre(ErrorCode::kInputPastEnd, ErrorCode::kInputPastEnd));
}

TEST_F(FilesTest, AHandleThatIsNotOpenReportsBadFileNumber) {
  Write("FILE.TXT", "one\r\ntwo\r\n");
  const int closed = files_.OpenInput("FILE.TXT");
  files_.Close(closed);
  const int other = files_.OpenInput("FILE.TXT");
  files_.CloseAll();
  const std::function<void(int)> reads[] = {
      [this](int h) { EXPECT_EQ(files_.ReadLine(h), ""); },
      [this](int h) { EXPECT_EQ(files_.ReadItem(h), ""); },
      [this](int h) { EXPECT_EQ(files_.ReadRecord(h, 1), ""); },
      // True, so that a loop reading to the end stops.
      [this](int h) { EXPECT_TRUE(files_.AtEnd(h)); },
  };
  for (const int handle : {0, -1, 999, closed, other}) {
    SCOPED_TRACE(handle);
    EXPECT_FALSE(files_.IsOpen(handle));
    for (const auto& read : reads) {
      read(handle);
      EXPECT_THAT(TakeCodes(), ElementsAre(ErrorCode::kBadFileNameOrNumber));
    }
    files_.Close(handle);
    EXPECT_THAT(TakeCodes(), IsEmpty());
  }
}

// The file last read is remembered for the next read: closing it, alone or with all the
// others, must leave its handle not open all the same.
TEST_F(FilesTest, AHandleReadJustBeforeItIsClosedIsNotOpenAfterwards) {
  Write("FILE.TXT", "one\r\ntwo\r\n");
  for (const bool all : {false, true}) {
    SCOPED_TRACE(all ? "all closed" : "closed alone");
    const int handle = files_.OpenInput("FILE.TXT");
    EXPECT_EQ(files_.ReadLine(handle), "one");
    if (all) {
      files_.CloseAll();
    } else {
      files_.Close(handle);
    }
    EXPECT_TRUE(files_.AtEnd(handle));
    EXPECT_EQ(files_.ReadLine(handle), "");
    EXPECT_THAT(TakeCodes(), ElementsAre(ErrorCode::kBadFileNameOrNumber,
                                         ErrorCode::kBadFileNameOrNumber));
  }
}

TEST_F(FilesTest, WritesIntoAMissingFolderReportPathNotFound) {
  files_.CreateEmpty("NODIR/NEW.TXT");
  EXPECT_THAT(TakeCodes(), ElementsAre(ErrorCode::kPathNotFound));
  EXPECT_FALSE(files_.Exists("NODIR/NEW.TXT"));
  EXPECT_THAT(TakeCodes(), IsEmpty());
}

TEST_F(FilesTest, WritesOntoAFolderReportPathFileAccessError) {
  std::filesystem::create_directory(Path("SUB"));
  files_.CreateEmpty("SUB");
  EXPECT_THAT(TakeCodes(), ElementsAre(ErrorCode::kPathFileAccessError));
}

// A handler may close every file, as the door's trap does on its way out, and return.
Files* closingFiles = nullptr;
void CloseEverything(int) { closingFiles->CloseAll(); }

TEST_F(FilesTest, AHandlerThatClosesEveryFileLeavesTheReadSafe) {
  Write("EMPTY.TXT", "");
  closingFiles = &files_;
  SetErrorHandler(CloseEverything);
  const std::function<std::string(int)> reads[] = {
      [this](int h) { return files_.ReadLine(h); },
      [this](int h) { return files_.ReadItem(h); },
      [this](int h) { return files_.ReadRecord(h, 3); },
  };
  for (const auto& read : reads) {
    const int handle = files_.OpenInput("EMPTY.TXT");
    ASSERT_GT(handle, 0);
    EXPECT_EQ(read(handle), "");
    EXPECT_FALSE(files_.IsOpen(handle));
  }
}

// Devices, FIFOs and links in place of the door's files: nothing may read without end or
// wait for ever.

// A FIFO in the test folder, with a writer that the test holds open and never writes with.
class SilentFifo {
 public:
  explicit SilentFifo(const std::string& path) {
    if (mkfifo(path.c_str(), 0644) == 0) writer_ = open(path.c_str(), O_RDWR | O_NONBLOCK);
  }
  ~SilentFifo() {
    if (writer_ >= 0) close(writer_);
  }
  SilentFifo(const SilentFifo&) = delete;
  SilentFifo& operator=(const SilentFifo&) = delete;
  bool Ready() const { return writer_ >= 0; }

 private:
  int writer_ = -1;
};

TEST_F(FilesTest, StartUpFilesMustBeRegularFiles) {
  Write("REAL.DEF", "Marla\r\n");
  std::filesystem::create_directory(Path("FOLDER.DEF"));
  std::filesystem::create_symlink("/dev/zero", Path("ZERO.DEF"));
  std::filesystem::create_symlink(Path("REAL.DEF"), Path("LINKED.DEF"));
  const SilentFifo fifo(Path("FIFO.DEF"));
  ASSERT_TRUE(fifo.Ready());
  for (const char* name : {"FOLDER.DEF", "ZERO.DEF", "FIFO.DEF", "/dev/null"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(files_.OpenInput(name, InputKind::kRegularFile), 0);
    EXPECT_THAT(TakeCodes(), ElementsAre(ErrorCode::kFileNotFound));
  }
  const int linked = files_.OpenInput("LINKED.DEF", InputKind::kRegularFile);
  ASSERT_GT(linked, 0);
  EXPECT_EQ(files_.ReadItem(linked), "Marla");
  EXPECT_THAT(TakeCodes(), IsEmpty());
}

TEST_F(FilesTest, AFileThatNeverEndsIsReadInBoundedPieces) {
  std::filesystem::create_symlink("/dev/zero", Path("TUNX1.TXT"));
  const int handle = files_.OpenInput("TUNX1.TXT");
  ASSERT_GT(handle, 0);
  LinePiece piece;
  for (int i = 0; i < 100; ++i) {
    ASSERT_FALSE(files_.AtEnd(handle));
    files_.ReadLinePiece(handle, piece);
    EXPECT_EQ(piece.text, std::string(kMaxLineBytes, '\0'));
    EXPECT_FALSE(piece.lineEnds);
  }
  EXPECT_THAT(TakeCodes(), IsEmpty());
}

// Each read runs in a child, so that one that waits or reads for ever fails the test
// instead of hanging it.
TEST_F(FilesTest, AFifoEndsItsTextWhenItsWriterIsSilentOrGone) {
  const SilentFifo silent(Path("SILENT.TXT"));
  ASSERT_TRUE(silent.Ready());
  ASSERT_EQ(mkfifo(Path("NOWRITER.TXT").c_str(), 0644), 0);
  for (const char* name : {"SILENT.TXT", "NOWRITER.TXT"}) {
    SCOPED_TRACE(name);
    const auto status = RunInChild([this, name] {
      const int handle = files_.OpenInput(name);
      const bool ended = handle > 0 && files_.AtEnd(handle);
      files_.ReadLine(handle);
      return ended && TakeCodes() == std::vector<int>{ErrorCode::kInputPastEnd} ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
  }
}

constexpr int kStoppedBy = 40;

// SIGTERM comes from a timer while the child reads /dev/zero.
TEST_F(FilesTest, AStopSignalEndsAReadOfAFileThatNeverEnds) {
  std::filesystem::create_symlink("/dev/zero", Path("ZERO.TXT"));
  for (const bool items : {false, true}) {
    SCOPED_TRACE(items ? "items" : "lines");
    const auto status = RunInChild([&] {
      if (InstallStopSignals([](int signalNumber) { _exit(kStoppedBy + signalNumber); }) != 0) {
        return 1;
      }
      const int handle = files_.OpenInput("ZERO.TXT");
      sigevent event{};
      event.sigev_notify = SIGEV_SIGNAL;
      event.sigev_signo = SIGTERM;
      timer_t timer{};
      const itimerspec soon{{0, 0}, {0, 50'000'000}};
      if (handle == 0 || timer_create(CLOCK_MONOTONIC, &event, &timer) != 0 ||
          timer_settime(timer, 0, &soon, nullptr) != 0) {
        return 1;
      }
      if (items) {
        files_.ReadItem(handle);
      } else {
        files_.ReadLine(handle);
      }
      return 2;
    });
    EXPECT_EQ(status, kStoppedBy + SIGTERM);
  }
}

}  // namespace
}  // namespace tunx::testing

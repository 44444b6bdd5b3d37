/*
 * Tests reading text through a file handle in three ways: comma-separated items, lines cut at
 * kMaxLineBytes, and pieces that rebuild a long line. The table tests write a case's bytes to a
 * file, read to the end and compare, then read once more to get kInputPastEnd. Reported codes
 * gather until TakeCodes hands them over and clears them, so it is called before that extra read
 * as well as after it. The remaining tests read random bytes and two handles on one file.
 */
#include <random>

#include "platform/error_report.h"
#include "platform/file_input.h"
#include "tests/platform/files_fixture.h"

namespace tunx::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using namespace std::string_literals;

// A file's contents and the items or lines read from it.
struct TextCase {
  const char* name;
  std::string contents;
  std::vector<std::string> expected;
};

// A line of a megabyte, and the part of it that is kept.
const std::string kLong(1 << 20, 'A');
const std::string kKept(kMaxLineBytes, 'A');

// A comma or line end closes an unquoted item, and a comma right before a line end adds no empty
// item: A,,B, and then C on the next line give A, an empty item, B and C. A quoted item stops at
// the next quote and the rest up to the comma or line end is dropped, so "C""D" yields only C; a
// doubled quote is not an escape. Blank lines are skipped, unlike the gap between two commas.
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
    // An empty string is also a valid item, as in A,,B, so only the code checked below tells the
    // end of the file from an empty item.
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
    // TakeCodes clears the record as it is tested, so the code that ends the first pass does not
    // end the second at once. The count stops a reader that no longer moves forward: each good
    // read uses up at least one byte, so there cannot be more of them than bytes.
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

// LF CR counts as two line ends, so "b\n\rc" has an empty line between b and c. In the last case
// the first line takes kFileBlockBytes - 6 bytes, then CR LF, abc and CR take 2 + 3 + 1, which
// makes that second CR the final byte of the block and its LF the first of the next.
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
    // The size test lets at most one line too many through, so a reader that never reaches the end
    // fails the comparison instead of looping forever.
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
    // True at the start so that the first piece opens a line; lines.back() needs one to exist.
    bool lineEnded = true;
    while (!files_.AtEnd(handle) && lines.size() <= c.expected.size()) {
      const LinePiece piece = files_.ReadLinePiece(handle);
      if (lineEnded) lines.emplace_back();
      lines.back() += piece.text;
      EXPECT_LE(piece.text.size(), kMaxLineBytes);
      if (!piece.lineEnds) {
        EXPECT_EQ(piece.text.size(), kMaxLineBytes);
      }
      lineEnded = piece.lineEnds;
    }
    // The end of the text closes a line too: the last piece of "two" in "one\r\ntwo" must have
    // lineEnds set, and so must the last one before a Ctrl-Z.
    EXPECT_TRUE(lineEnded);
    EXPECT_EQ(lines, c.expected);
    EXPECT_THAT(TakeCodes(), IsEmpty());
    EXPECT_EQ(files_.ReadLinePiece(handle).text, "");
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
  // Closing the first handle before the second has read anything shows that neither its reads nor
  // its close move or end the second.
  files_.Close(first);
  EXPECT_FALSE(files_.IsOpen(first));
  EXPECT_TRUE(files_.IsOpen(second));
  EXPECT_EQ(files_.ReadLine(second), "one");
  EXPECT_THAT(TakeCodes(), IsEmpty());
}

}  // namespace
}  // namespace tunx::testing

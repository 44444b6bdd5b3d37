/*
 * Checks which code a failed open, read or write gives the error handler, and what the call
 * returns once that handler has come back. The fixture's handler adds codes to a list that
 * TakeCodes empties, so each check sees just the codes raised since the one before. A failed open
 * gives handle 0 and a failed read an empty string, so callers can carry on. The closing test puts
 * in a handler of its own, which closes the files while a read is still running.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/error_report.h"
#include "tests/platform/files_fixture.h"

namespace tunx::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(FilesTest, FailedOpensReportTheCodeThatNamesWhatIsWrong) {
  Write("FILE.TXT", "text\r\n");
  std::filesystem::create_directory(Path("SUB"));
  struct Case {
    const char* path;
    int code;
  };
  // What is missing decides the code: SUB/MISSING.TXT lacks only its last name, so the file is not
  // found, while NODIR/FILE.TXT and FILE.TXT/INSIDE.TXT fail on a part before it, so the path is
  // not found.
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
  // This root does not exist, so the open below can succeed only if an absolute path is used
  // without the root in front.
  Files absoluteOnly("/nonexistent-root");
  EXPECT_GT(absoluteOnly.OpenInput(Path("FILE.TXT")), 0);
  EXPECT_THAT(TakeCodes(), IsEmpty());
}

// Root reads through any permission bits, so the open runs in a child that has given up
// root; the child's exit status carries the code.
TEST_F(FilesTest, AnUnreadableFileReportsPermissionDenied) {
  Write("LOCKED.TXT", "secret\r\n");
  ASSERT_EQ(chmod(Path("LOCKED.TXT").c_str(), 0), 0);
  // Any user may pass through the folder now, so the refusal must come from the file's own mode of
  // 0.
  ASSERT_EQ(chmod(folder_.Path().c_str(), 0755), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first: once the user is no longer root, the process may not change its group.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(1);
    const int handle = files_.OpenInput("LOCKED.TXT");
    const std::vector<int> codes = TakeCodes();
    // _exit runs no destructors, so the fixture's cleanup is left to the parent. Status 2 stands
    // for an open that succeeded or did not report exactly one code.
    _exit(handle == 0 && codes.size() == 1 ? codes[0] : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), ErrorCode::kPermissionDenied);
}

TEST_F(FilesTest, ReadsPastTheEndReportInputPastEnd) {
  Write("EMPTY.TXT", "");
  // ReadItem skips blanks and line ends while looking for an item, so a file of nothing else has
  // no item to give.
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
  // Three calls but two codes: AtEnd on an open handle answers without reporting.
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
  // 0 is what a failed open returns; the last two were real handles, one ended by Close and the
  // other by CloseAll.
  for (const int handle : {0, -1, 999, closed, other}) {
    SCOPED_TRACE(handle);
    EXPECT_FALSE(files_.IsOpen(handle));
    for (const auto& read : reads) {
      read(handle);
      EXPECT_THAT(TakeCodes(), ElementsAre(ErrorCode::kBadFileNameOrNumber));
    }
    // Closing a handle that is not open does nothing and reports nothing, unlike the reads above.
    files_.Close(handle);
    EXPECT_THAT(TakeCodes(), IsEmpty());
  }
}

TEST_F(FilesTest, WritesIntoAMissingFolderReportPathNotFound) {
  files_.CreateEmpty("NODIR/NEW.TXT");
  files_.AppendLine("NODIR/ERRORS.DOR", "line");
  EXPECT_THAT(TakeCodes(), ElementsAre(ErrorCode::kPathNotFound, ErrorCode::kPathNotFound));
  EXPECT_FALSE(files_.Exists("NODIR/NEW.TXT"));
  EXPECT_THAT(TakeCodes(), IsEmpty());
}

TEST_F(FilesTest, WritesOntoAFolderReportPathFileAccessError) {
  std::filesystem::create_directory(Path("SUB"));
  files_.CreateEmpty("SUB");
  files_.AppendLine("SUB", "line");
  EXPECT_THAT(TakeCodes(), ElementsAre(ErrorCode::kPathFileAccessError,
                                       ErrorCode::kPathFileAccessError));
}

// A handler may close every file, as the door's trap does on its way out, and return.
Files* closingFiles = nullptr;
// Runs inside the read that reported the error, so that read must not touch its file again after
// the handler returns.
void CloseEverything(int) { closingFiles->CloseAll(); }

TEST_F(FilesTest, AHandlerThatClosesEveryFileLeavesTheReadSafe) {
  Write("EMPTY.TXT", "");
  // The handler is a plain function and can capture nothing, so it finds the files through this
  // pointer, which must be set before any error is reported.
  closingFiles = &files_;
  SetErrorHandler(CloseEverything);
  const std::function<std::string(int)> reads[] = {
      [this](int h) { return files_.ReadLine(h); },
      [this](int h) { return files_.ReadItem(h); },
      [this](int h) { return files_.ReadRecord(h, 3); },
  };
  for (const auto& read : reads) {
    // Opened anew each time, because the handler closed the handle of the read before.
    const int handle = files_.OpenInput("EMPTY.TXT");
    ASSERT_GT(handle, 0);
    EXPECT_EQ(read(handle), "");
    EXPECT_FALSE(files_.IsOpen(handle));
  }
}

}  // namespace
}  // namespace tunx::testing

/*
 * Checks that appended lines end in CR LF and stay whole when several processes write at once, and
 * that creating an empty file leaves an existing one alone. In the process test each child builds
 * its own Files on the shared folder, and the parent reads the log only after waiting for all of
 * them.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "tests/platform/files_fixture.h"

namespace tunx::testing {
namespace {

using ::testing::Each;
using ::testing::IsEmpty;

TEST_F(FilesTest, AppendLineCreatesTheFileAndKeepsEarlierLines) {
  files_.AppendLine("ERRORS.DOR", "Error > 62 File >TUNX Reader");
  EXPECT_EQ(Read("ERRORS.DOR"), "Error > 62 File >TUNX Reader\r\n");

  Write("OLD.DOR", "first\r\n");
  files_.AppendLine("OLD.DOR", "second");
  // The full path must reach the same file as the bare name, and an empty line adds just CR LF.
  files_.AppendLine(Path("OLD.DOR"), "");
  EXPECT_EQ(Read("OLD.DOR"), "first\r\nsecond\r\n\r\n");
  EXPECT_THAT(TakeCodes(), IsEmpty());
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
        own.AppendLine("ERRORS.DOR", std::to_string(node) + " " + std::to_string(line) + padding);
      }
      // Ends the child here, so that it neither goes on with the fork loop nor runs the
      // destructors and exit handlers it inherited from the parent.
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
    // Each node's numbers must come in order from 0, so a lost, repeated or torn line counts as
    // mixed. The number stops at the padding's first dot, and getline removes only the LF, which
    // is why the CR is still expected.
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
  // Read-only, so that for an ordinary user an attempt to open the existing file for writing would
  // be refused.
  ASSERT_EQ(chmod(Path("TUNX4.TXT").c_str(), 0444), 0);
  files_.CreateEmpty("TUNX4.TXT");
  EXPECT_EQ(Read("TUNX4.TXT"), "review\r\n");
  EXPECT_TRUE(files_.Exists(Path("TUNX4.TXT")));
  EXPECT_FALSE(files_.Exists("NODIR/TUNX4.TXT"));
  EXPECT_THAT(TakeCodes(), IsEmpty());
}

}  // namespace
}  // namespace tunx::testing

#include "platform/real_platform.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "line_test_support.h"

namespace tunx::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Arguments as main receives them.
struct Arguments {
  explicit Arguments(std::vector<std::string> words) : words_(std::move(words)) {
    for (std::string& word : words_) pointers_.push_back(word.data());
  }
  int Count() const { return static_cast<int>(pointers_.size()); }
  char** Values() { return pointers_.data(); }

 private:
  std::vector<std::string> words_;
  std::vector<char*> pointers_;
};

TEST(RealPlatform, JoinsTheArgumentsIntoTheCommandTail) {
  struct {
    std::vector<std::string> words;
    const char* tail;
  } cases[] = {
      {{"tunx"}, ""},
      {{"tunx", "1"}, "1"},
      {{"tunx", "2", "/C=19200"}, "2 /C=19200"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.tail);
    Arguments arguments(c.words);
    RealPlatform platform(arguments.Count(), arguments.Values());
    EXPECT_EQ(platform.Get().commandTail, c.tail);
  }
}

// The last screen is left for the sysop on standard output, or on standard error when the
// caller is on standard input and output.
class ShutdownTest : public ::testing::Test {
 protected:
  ShutdownTest() { platform.Get().screen.WriteLine("RETURNING TO MIDNIGHT BBS"); }

  Arguments arguments{{"tunx"}};
  Pipe out;
  Pipe err;
  Redirect stdoutToPipe{STDOUT_FILENO, out.writeEnd};
  Redirect stderrToPipe{STDERR_FILENO, err.writeEnd};
  RealPlatform platform{arguments.Count(), arguments.Values()};
};

TEST_F(ShutdownTest, LeavesTheLastScreenOnStandardOutputOnce) {
  platform.Shutdown();
  platform.Shutdown();
  stdoutToPipe.Restore();
  stderrToPipe.Restore();
  EXPECT_EQ(out.ReadAvailable(), "RETURNING TO MIDNIGHT BBS\n");
  EXPECT_THAT(err.ReadAvailable(), IsEmpty());
}

TEST_F(ShutdownTest, WritesToStandardErrorWhenTheCallerIsOnStandardOutput) {
  platform.Get().uart.Attach("STDIO");
  platform.Shutdown();
  stdoutToPipe.Restore();
  stderrToPipe.Restore();
  EXPECT_THAT(out.ReadAvailable(), IsEmpty()) << "nothing for the sysop reaches the caller";
  EXPECT_THAT(err.ReadAvailable(), HasSubstr("RETURNING TO MIDNIGHT BBS"));
}

TEST_F(ShutdownTest, WritesNothingWhenStandardErrorIsTheCallersToo) {
  platform.Get().uart.Attach("STDIO");
  Redirect stderrToCaller{STDERR_FILENO, out.writeEnd};
  platform.Shutdown();
  stderrToCaller.Restore();
  stdoutToPipe.Restore();
  stderrToPipe.Restore();
  EXPECT_THAT(out.ReadAvailable(), IsEmpty());
  EXPECT_THAT(err.ReadAvailable(), IsEmpty());
}

}  // namespace
}  // namespace tunx::testing

#include "platform/real_platform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "line_test_support.h"
#include "support/temp_folder.h"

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

// The last screen is left where the sysop will read it: the terminal the console was on,
// or standard error when that is a terminal and the caller is on standard input and
// output; never in a log, and never on the caller's line.
class ShutdownTest : public ::testing::Test {
 protected:
  ShutdownTest() { platform.Get().screen.WriteLine("RETURNING TO MIDNIGHT BBS"); }

  static constexpr char kShown[] = "RETURNING TO MIDNIGHT BBS\r\n";
  // Whether the terminal shows the screen's line once, and nothing else.
  static bool ShowsTheLineOnce(const PtyPair& terminal) {
    return terminal.ReadAtFarSide(sizeof kShown - 1, 5000) == kShown &&
           !terminal.FarSideHasInput();
  }

  Arguments arguments{{"tunx"}};
  Pipe out;
  Pipe err;
  PtyPair terminal;
  Redirect stdoutToPipe{STDOUT_FILENO, out.WriteEnd()};
  Redirect stderrToPipe{STDERR_FILENO, err.WriteEnd()};
  RealPlatform platform{arguments.Count(), arguments.Values()};
};

TEST_F(ShutdownTest, LeavesTheLastScreenOnTheSysopsTerminalOnce) {
  Redirect stdoutToTerminal{STDOUT_FILENO, terminal.Slave()};
  platform.Shutdown();
  platform.Shutdown();
  stdoutToTerminal.Restore();
  stderrToPipe.Restore();
  EXPECT_TRUE(ShowsTheLineOnce(terminal));
  EXPECT_THAT(err.ReadAvailable(), IsEmpty());
}

TEST_F(ShutdownTest, OnAStdioCallGoesToStandardErrorWhenThatIsATerminal) {
  platform.Get().uart.Attach("STDIO");
  Redirect stdoutToCaller{STDOUT_FILENO, terminal.Slave()};
  PtyPair sysop;
  Redirect stderrToSysop{STDERR_FILENO, sysop.Slave()};
  platform.Shutdown();
  stderrToSysop.Restore();
  stdoutToCaller.Restore();
  EXPECT_TRUE(ShowsTheLineOnce(sysop));
  EXPECT_FALSE(terminal.FarSideHasInput()) << "nothing for the sysop reaches the caller";
}

// Under a BBS that logs standard error, or a service, a screen per call would fill the log.
TEST_F(ShutdownTest, LeavesNothingWhereNoTerminalIs) {
  for (const bool stdioCall : {false, true}) {
    SCOPED_TRACE(stdioCall ? "stdio call" : "call on a device");
    Arguments again{{"tunx"}};
    RealPlatform other(again.Count(), again.Values());
    other.Get().screen.WriteLine("RETURNING TO MIDNIGHT BBS");
    if (stdioCall) other.Get().uart.Attach("STDIO");
    other.Shutdown();
  }
  stdoutToPipe.Restore();
  stderrToPipe.Restore();
  EXPECT_THAT(out.ReadAvailable(), IsEmpty());
  EXPECT_THAT(err.ReadAvailable(), IsEmpty());
}

TEST_F(ShutdownTest, WritesNothingWhenStandardErrorIsTheCallersToo) {
  platform.Get().uart.Attach("STDIO");
  Redirect stdoutToCaller{STDOUT_FILENO, terminal.Slave()};
  Redirect stderrToCaller{STDERR_FILENO, terminal.Slave()};
  platform.Shutdown();
  stderrToCaller.Restore();
  stdoutToCaller.Restore();
  EXPECT_FALSE(terminal.FarSideHasInput());
}

// A start-up report that no screen will show is written to standard error as it comes.
TEST_F(ShutdownTest, NotesGoToStandardErrorOnlyWhereNoScreenIsLeft) {
  platform.Get().screen.Note("ERROR WITH DOOR's DEF FILE");
  {
    Redirect stdoutToTerminal{STDOUT_FILENO, terminal.Slave()};
    platform.Get().screen.Note("SHOWN ON THE TERMINAL");
  }
  platform.Get().uart.Attach("STDIO");
  Redirect stderrToCaller{STDERR_FILENO, out.WriteEnd()};
  platform.Get().screen.Note("NEVER TO THE CALLER");
  stderrToCaller.Restore();
  stdoutToPipe.Restore();
  stderrToPipe.Restore();
  EXPECT_EQ(err.ReadAvailable(), "tunx: ERROR WITH DOOR's DEF FILE\n");
  EXPECT_THAT(out.ReadAvailable(), IsEmpty());
}

// The screen is fed only while something will show it: on a stdio call with standard error
// going to a log and no console socket (its folder refused) nothing ever does; with
// standard error on the sysop's terminal the last screen is left there, and a console may
// attach to the socket at any moment.
TEST_F(ShutdownTest, AStdioCallKeepsTheScreenOnlyWhereSomethingMayShowIt) {
  const support::TempFolder consoles("tunx-consoles");
  struct {
    bool sysopOnStderr;
    bool socketOffered;
  } cases[] = {{false, false}, {true, false}, {false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.sysopOnStderr ? "standard error on a terminal" : "standard error to a log") +
                 (c.socketOffered ? ", console socket" : ", no console socket"));
    chmod(consoles.Path().c_str(), c.socketOffered ? 0700 : 0755);
    const EnvironmentVariable consoleDir("TUNX_CONSOLE_DIR", consoles.Path());
    Arguments again{{"tunx"}};
    RealPlatform other(again.Count(), again.Values());
    Platform& host = other.Get();
    host.uart.Attach("STDIO");
    PtyPair sysop;
    Redirect stderrToSysop{STDERR_FILENO, c.sysopOnStderr ? sysop.Slave() : err.WriteEnd()};
    host.waiter.Wait(host.clock.SecondsOfDay());
    host.screen.WriteLine("A LINE OF THE REVIEW");
    EXPECT_EQ(host.screen.RowText(1), c.sysopOnStderr || c.socketOffered ? "A LINE OF THE REVIEW" : "");
    other.Shutdown();
  }
}

}  // namespace
}  // namespace tunx::testing

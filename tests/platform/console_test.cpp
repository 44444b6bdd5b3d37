#include "platform/console/console.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console_child.h"
#include "terminal_keys.h"

namespace tunx {
namespace {

using std::chrono::milliseconds;
using testing::ConsoleChild;
using testing::TerminalKeySequence;

// The parameters of the colour sequences ("\x1b[...m") drawn right in front of the first
// `glyph` that follows one, from offset `from` on: "34", "40" for "\x1b[34m\x1b[40mB".
std::vector<std::string> ColoursBefore(const std::string& drawn, std::size_t from, char glyph) {
  std::vector<std::string> parameters;
  std::size_t end = drawn.find(std::string("m") + glyph, from);  // at the sequence's 'm'
  while (end != std::string::npos && end > from && drawn[end] == 'm') {
    const std::size_t start = drawn.rfind("\x1b[", end);
    if (start == std::string::npos || start < from) break;
    std::stringstream list(drawn.substr(start + 2, end - start - 2));
    for (std::string item; std::getline(list, item, ';');) parameters.push_back(item);
    end = start - 1;
  }
  return parameters;
}

class ConsoleOnPty : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(child.NextReport(), "started"); }

  ConsoleChild child;
};

TEST_F(ConsoleOnPty, DecodesWhatXtermSends) {
  const struct {
    const char* name;
    const char* bytes;
    const char* report;
  } cases[] = {
      {"F8", "\x1b[19~", "H 1"},
      {"F9", "\x1b[20~", "H 2"},
      {"F10", "\x1b[21~", "H 4"},
      {"Up, application mode", "\x1bOA", "K 00 48"},
      {"Up, normal mode", "\x1b[A", "K 00 48"},
      {"Down", "\x1bOB", "K 00 50"},
      {"Right", "\x1b[C", "K 00 4d"},
      {"Left", "\x1bOD", "K 00 4b"},
      {"Home", "\x1bOH", "K 00 47"},
      {"Home, normal mode", "\x1b[H", "K 00 47"},
      {"End", "\x1bOF", "K 00 4f"},
      {"PgUp", "\x1b[5~", "K 00 49"},
      {"PgDn", "\x1b[6~", "K 00 51"},
      {"Ins", "\x1b[2~", "K 00 52"},
      {"Del", "\x1b[3~", "K 00 53"},
      {"F1", "\x1bOP", "K 00 3b"},
      {"F7", "\x1b[18~", "K 00 41"},
      {"F11", "\x1b[23~", "K 00 85"},
      {"F12", "\x1b[24~", "K 00 86"},
      {"Shift-F1", "\x1b[1;2P", "K 00 54"},
      {"Ctrl-F1", "\x1b[1;5P", "K 00 5e"},
      {"Alt-F1", "\x1b[1;3P", "K 00 68"},
      {"Backspace", "\x7f", "K 08"},
      {"Ctrl-H", "\b", "K 08"},
      {"Enter", "\r", "K 0d"},
      {"keypad Enter", "\x1bOM", "K 0d"},
      {"a letter", "a", "K 61"},
      {"a control key", "\x01", "K 01"},
      {"e acute in UTF-8", "\xc3\xa9", "K 82"},
      {"light shade in UTF-8", "\xe2\x96\x91", "K b0"},
      {"the euro sign, which the PC lacks, is dropped", "\xe2\x82\xacz", "K 7a"},
  };
  for (const auto& c : cases) {
    child.Type(c.bytes);
    EXPECT_EQ(child.NextReport(), c.report) << c.name;
  }
}

// F8, F9 and F10 as each terminal's own description gives them: the sysop's hot keys in
// xterm-like terminals, inside tmux or screen, at the Linux console, and on a terminal
// whose function keys are not the usual escape sequences (a VT100 sends ESC O l for F8).
TEST(ConsoleHotKeys, ComeFromTheTerminalsOwnKeyDefinitions) {
  const struct {
    const char* key;
    const char* report;
  } keys[] = {{"kf8", "H 1"}, {"kf9", "H 2"}, {"kf10", "H 4"}};
  for (const char* term :
       {"xterm-256color", "tmux-256color", "screen-256color", "linux", "vt100"}) {
    SCOPED_TRACE(term);
    ConsoleChild child(term);
    ASSERT_EQ(child.NextReport(), "started");
    for (const auto& k : keys) {
      const std::optional<std::string> sequence = TerminalKeySequence(term, k.key);
      ASSERT_TRUE(sequence.has_value()) << k.key;
      child.Type(*sequence);
      EXPECT_EQ(child.NextReport(), k.report) << k.key;
    }
    // A key typed after them is an ordinary key again.
    child.Type("x");
    EXPECT_EQ(child.NextReport(), "K 78");
  }
}

TEST_F(ConsoleOnPty, LoneEscapeArrivesWithoutTheUsualDelay) {
  const auto typed = std::chrono::steady_clock::now();
  child.Type("\x1b");
  EXPECT_EQ(child.NextReport(), "K 1b");
  // Curses waits a whole second by default to tell ESC from the start of a key.
  EXPECT_LT(std::chrono::steady_clock::now() - typed, milliseconds(500));
  child.Type("x");
  EXPECT_EQ(child.NextReport(), "K 78");
}

TEST_F(ConsoleOnPty, HotKeysPressedTogetherComeAsOneMask) {
  child.Type("\x1b[19~\x1b[19~\x1b[20~");
  EXPECT_EQ(child.NextReport(), "H 3");
  child.Type("x");
  EXPECT_EQ(child.NextReport(), "K 78");
}

TEST_F(ConsoleOnPty, DrawsGlyphsAsUtf8AndPcColoursInCursesOrder) {
  EXPECT_TRUE(child.AwaitDrawn("READY \u2591", 0));
  const std::size_t mark = child.Drawn().size();
  child.Type("#");
  ASSERT_EQ(child.NextReport(), "K 23");
  ASSERT_TRUE(child.AwaitDrawn("R", mark));
  // PC blue (1) is curses blue (4) and PC red (4) curses red (1).
  EXPECT_THAT(ColoursBefore(child.Drawn(), mark, 'B'), ::testing::Contains("34"));
  EXPECT_THAT(ColoursBefore(child.Drawn(), mark, 'R'), ::testing::Contains("31"));
}

TEST_F(ConsoleOnPty, BellOnTheScreenBeeps) {
  EXPECT_TRUE(child.AwaitDrawn("READY", 0));
  EXPECT_EQ(child.Drawn().find('\a'), std::string::npos);
  const std::size_t mark = child.Drawn().size();
  child.Type("!");
  ASSERT_EQ(child.NextReport(), "K 21");
  EXPECT_TRUE(child.AwaitDrawn("\a", mark));
}

TEST_F(ConsoleOnPty, TerminalGrownAgainGetsBackWhatDidNotFit) {
  EXPECT_TRUE(child.AwaitDrawn("CORNER", 0));
  child.Resize(20, 60);
  child.Type("x");  // read after the resize has been taken in
  ASSERT_EQ(child.NextReport(), "K 78");
  const std::size_t mark = child.Drawn().size();
  child.Resize(25, 80);
  child.Type("y");
  ASSERT_EQ(child.NextReport(), "K 79");
  EXPECT_TRUE(child.AwaitDrawn("CORNER", mark));
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

TEST_F(ConsoleOnPty, StopGivesTheTerminalItsModesBack) {
  const termios running = child.Modes();
  EXPECT_EQ(running.c_lflag & (ICANON | ECHO), 0u) << "raw, without echo, while running";
  EXPECT_FALSE(SameModes(running, child.ModesBefore()));
  child.Type("q");
  ASSERT_EQ(child.NextReport(), "stopped");
  EXPECT_TRUE(SameModes(child.Modes(), child.ModesBefore()));
}

// A terminal type without a description here, or one that cannot place the cursor, is
// drawn with a description most terminals understand; the note for the sysop says which.
TEST(ConsoleOnUnusableTerminalType, DrawsWithAStandInAndNotesWhich) {
  for (const char* term : {"dumb", "no-such-terminal-here"}) {
    SCOPED_TRACE(term);
    ConsoleChild child(term);
    ASSERT_EQ(child.NextReport(), "started");
    EXPECT_TRUE(child.AwaitDrawn("CORNER", 0));
    child.Type("q");
    EXPECT_EQ(child.NextReport(), std::string("note TERM=") + term +
                                      " has no usable description here; the console used "
                                      "xterm-256color");
    ASSERT_EQ(child.NextReport(), "stopped");
    EXPECT_TRUE(SameModes(child.Modes(), child.ModesBefore()));
  }
}

TEST(ConsoleWithoutTerminal, NeverStartsAndStaysQuiet) {
  EXPECT_EXIT(
      {
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, STDIN_FILENO);
        dup2(devNull, STDOUT_FILENO);
        LocalScreen screen;
        Console console(screen);
        const bool quiet = !console.Start() && !console.Started() && console.InputFd() == -1 &&
                           !console.PollKey() && console.TakeHotKeys() == 0;
        console.Flush();
        console.Stop();
        console.Stop();
        _exit(quiet ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(PrintScreenText, WritesTheRowsHoldingTextAsUtf8) {
  LocalScreen screen;
  screen.WriteLine("HELLO   ");
  screen.WriteLine("");
  screen.Write("\xc9\xcd\xbb \x82t\xe9", true);
  screen.Write(std::string("\0\0", 2), true);  // glyph 0 is a blank too
  screen.MoveCursor(kStatusRow, 1);
  screen.Write("STATUS", false);

  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  PrintScreenText(screen, out);
  std::fclose(out);
  EXPECT_EQ(std::string(text, size), "HELLO\n\u2554\u2550\u2557 \u00e9t\u0398\nSTATUS\n");
  std::free(text);
}

}  // namespace
}  // namespace tunx

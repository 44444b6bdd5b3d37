/*
 * Forks a child that runs the console on a pseudo-terminal's slave side, while the parent types
 * and listens at the master. Two streams come back: the drawing over the master, and reports, one
 * to a line, over a pipe. ReadSome takes in both, so waiting for a report also collects the
 * drawing, and the reverse. The parent keeps its own descriptor on the slave, so the terminal's
 * modes can still be read after the console has stopped.
 */
#include "console_child.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "platform/console/console.h"

namespace tunx::testing {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Runs in the forked child, so a failed or short write leaves by _exit: the exit handlers
// inherited from the test program must not run here.
void Report(int fd, const std::string& line) {
  const std::string text = line + "\n";
  if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(3);
}

// The unsigned char keeps bytes from 0x80 up from being sign-extended: 0x82 gives "K 82". The four
// chars hold a blank, two digits and the terminator.
std::string Hex(const std::string& key) {
  std::string text = "K";
  for (unsigned char c : key) {
    char byte[4];
    std::snprintf(byte, sizeof byte, " %02x", c);
    text += byte;
  }
  return text;
}

// Acts on the keys that ask the child to draw something, then reports the key.
void Act(LocalScreen& screen, Console& console, const std::string& key, int reportFd) {
  if (key == "!") screen.Write("\a", false);
  if (key == "#") {
    screen.SetColor(1, 0);
    screen.Write("B", false);
    screen.SetColor(4, 0);
    screen.Write("R", false);
    screen.SetColor(7, 0);
  }
  // Flushed before the report, so that a test which has heard the key can wait for its drawing.
  console.Flush();
  Report(reportFd, Hex(key));
}

[[noreturn]] void RunConsole(int slave, int reportFd, const char* term) {
  // Makes the slave the controlling terminal and standard input, output and error, which is why
  // reports need a pipe of their own.
  if (login_tty(slave) != 0) _exit(2);
  setenv("TERM", term, 1);
  // Curses would take its size from these variables in place of the window size, and miss the 25
  // by 80 and later resizes.
  unsetenv("LINES");
  unsetenv("COLUMNS");
  LocalScreen screen;
  Console console(screen);
  if (!console.Start()) {
    Report(reportFd, "not started");
    _exit(1);
  }
  screen.Write("READY \xB0", false);
  screen.MoveCursor(kStatusRow, 70);
  screen.Write("CORNER", false);
  console.Flush();
  Report(reportFd, "started");
  for (;;) {
    // Taking the hot keys may have read keys too: sleep only when none is waiting. The
    // parent ends the test by "q"; a hang-up means it is gone.
    pollfd input{console.InputFd(), POLLIN, 0};
    if (!console.HasPendingInput() && poll(&input, 1, 10000) > 0 &&
        (input.revents & (POLLHUP | POLLERR))) {
      _exit(4);
    }
    while (std::optional<std::string> key = console.PollKey()) {
      if (*key == "q") {
        console.Stop();
        console.Stop();
        if (!console.StandInNote().empty()) Report(reportFd, "note " + console.StandInNote());
        Report(reportFd, "stopped");
        _exit(0);
      }
      Act(screen, console, *key, reportFd);
    }
    if (unsigned hotKeys = console.TakeHotKeys()) Report(reportFd, "H " + std::to_string(hotKeys));
    console.Flush();
  }
}

}  // namespace

ConsoleChild::ConsoleChild(const char* term) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int pipeFds[2];
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0 || pipe(pipeFds) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  // Saved before the fork, while no console can have changed the modes yet.
  tcgetattr(slave_, &before_);
  child_ = fork();
  if (child_ == 0) {
    close(master_);
    close(pipeFds[0]);
    RunConsole(slave_, pipeFds[1], term);
  }
  // While the parent held a write end too, the pipe would never report a hang-up when the child
  // ends.
  close(pipeFds[1]);
  reports_ = pipeFds[0];
}

ConsoleChild::~ConsoleChild() {
  if (child_ > 0) {
    Type("q");
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(3);
    int status = 0;
    while (waitpid(child_, &status, WNOHANG) == 0) {
      if (Clock::now() > deadline) {
        kill(child_, SIGKILL);
        waitpid(child_, &status, 0);
        break;
      }
      // Keeps emptying the terminal, so that a child still drawing does not block on a full buffer
      // and miss the deadline.
      ReadSome(milliseconds(50));
    }
  }
  for (int fd : {master_, slave_, reports_}) {
    if (fd >= 0) close(fd);
  }
}

void ConsoleChild::Type(std::string_view bytes) {
  if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("cannot type on the pseudo-terminal");
  }
}

void ConsoleChild::ReadSome(milliseconds timeout) {
  pollfd fds[2] = {{master_, POLLIN, 0}, {reports_, POLLIN, 0}};
  if (poll(fds, 2, static_cast<int>(timeout.count())) <= 0) return;
  char buffer[4096];
  if (fds[0].revents & POLLIN) {
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) drawn_.append(buffer, static_cast<std::size_t>(n));
  }
  if (fds[1].revents & POLLIN) {
    const ssize_t n = read(reports_, buffer, sizeof buffer);
    if (n > 0) heard_.append(buffer, static_cast<std::size_t>(n));
  }
  // A pipe can show a hang-up with bytes still unread, so it is closed only once nothing is left.
  // Poll skips the -1 from then on.
  if (fds[1].revents & POLLHUP && !(fds[1].revents & POLLIN)) {
    // The child has ended: no more reports.
    close(reports_);
    reports_ = -1;
  }
}

// Takes one line off the front and keeps the rest: "K 23\nH 1\n" gives "K 23" and leaves "H 1\n"
// for the next call. ReadSome may return for drawing alone, so the time left is worked out anew
// each round.
std::string ConsoleChild::NextReport(milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  std::size_t end;
  while ((end = heard_.find('\n')) == std::string::npos) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || reports_ < 0) return "";
    ReadSome(left);
  }
  std::string line = heard_.substr(0, end);
  heard_.erase(0, end + 1);
  return line;
}

// What was drawn is never trimmed, so an offset taken from Drawn().size() before typing stays
// valid.
bool ConsoleChild::AwaitDrawn(std::string_view text, std::size_t from, milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (drawn_.find(text, from) == std::string::npos) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    ReadSome(left);
  }
  return true;
}

termios ConsoleChild::Modes() const {
  termios modes{};
  tcgetattr(slave_, &modes);
  return modes;
}

void ConsoleChild::Resize(unsigned short rows, unsigned short cols) {
  winsize size{};
  size.ws_row = rows;
  size.ws_col = cols;
  // Setting a new size at the master also sends SIGWINCH to the terminal's foreground processes,
  // which is how the child learns of it.
  ioctl(master_, TIOCSWINSZ, &size);
}

}  // namespace tunx::testing

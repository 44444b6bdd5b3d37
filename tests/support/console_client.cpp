/*
 * Runs the tunx binary as a child process and collects what it writes, in two ways. ConsoleClient
 * keeps the child on a pseudo-terminal beside a running door: it registers the terminal and a
 * pidfd with the door's run, whose waits then call TakeIn for output and Reap for the exit status.
 * Once the door has ended, PumpUntil polls the same two descriptors itself. RunClientToEnd needs
 * no door and simply reads until the output ends or patience runs out. Both start the child
 * through Spawn.
 */
#include "support/console_client.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>

#include "support/child_process.h"
#include "support/unique_fd.h"

namespace tunx::e2e {
namespace {

constexpr int kRows = 25;
constexpr int kCols = 80;

// This is the child's whole environment; nothing of the test's own is passed on.
std::vector<std::string> Environment(const ClientLaunch& launch) {
  return {"TERM=" + launch.term, "LANG=C.UTF-8", "PATH=/usr/bin:/bin",
          "TUNX_CONSOLE_DIR=" + launch.consoleDir};
}

// Forks and runs the client on the descriptors; the child makes `controlling` its
// terminal when it is one.
pid_t Spawn(const ClientLaunch& launch, int in, int out, int controlling) {
  std::vector<std::string> args = {TUNX_BINARY};
  args.insert(args.end(), launch.args.begin(), launch.args.end());
  // The pointer lists made below point into `args` and `env`, so neither may change or go away
  // before execve.
  std::vector<std::string> env = Environment(launch);
  std::vector<char*> argv = support::ExecList(args);
  std::vector<char*> envp = support::ExecList(env);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    support::TakeEnds(controlling, in, out, out);
    // Comes after TakeEnds, which has already copied the ends it needs onto 0 to 2; everything
    // else inherited from the test is closed.
    closefrom(3);
    if (!launch.folder.empty() && chdir(launch.folder.c_str()) != 0) _exit(126);
    if (launch.withoutTerminalDescriptions && !support::HideTerminalDescriptions()) _exit(126);
    // Must come last of the preparations, since hiding the descriptions needs root, which this
    // gives up. Status 126 means that a preparation failed, 127 that execve did.
    if (launch.uid && !support::BecomeUser(*launch.uid, launch.overrideModes)) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

}  // namespace

ConsoleClient::ConsoleClient(DoorRun& door, const ClientLaunch& launch)
    : door_(door), pty_(kRows, kCols), screen_(kRows, kCols, [this](std::string_view answer) {
        if (pty_.Master() >= 0) (void)!write(pty_.Master(), answer.data(), answer.size());
      }) {
  // ReadWaiting reads until EAGAIN, so on a blocking master it would hang as soon as the output
  // ran dry.
  fcntl(pty_.Master(), F_SETFL, fcntl(pty_.Master(), F_GETFL) | O_NONBLOCK);
  pid_ = Spawn(launch, pty_.Slave(), pty_.Slave(), pty_.Slave());
  // While the test held the slave open, the master would not report the end of the terminal after
  // the client had gone.
  pty_.CloseSlave();
  door_.AlsoWatch(pty_.Master(), [this] { TakeIn(); });
  // Its end wakes the waits too, whether or not its terminal has said so first.
  pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  if (pidfd_ < 0) throw std::runtime_error("pidfd_open failed");
  door_.AlsoWatch(pidfd_, [this] { Reap(); });
}

void ConsoleClient::Reap() {
  int status = 0;
  // Once the status is taken the pid is no longer the client's, so it is not waited for again. An
  // exit with 3 gives 3, an end by SIGKILL (9) gives 137.
  if (!exitStatus_ && waitpid(pid_, &status, WNOHANG) == pid_) exitStatus_ = support::ExitStatusOf(status);
  // The pidfd of an ended process stays readable and would wake every later wait at once.
  if (exitStatus_) door_.AlsoWatch(pidfd_, {});
}

ConsoleClient::~ConsoleClient() {
  // The callbacks hold `this`, so both are withdrawn before the object goes, and the pidfd's
  // before its number is closed and free for reuse.
  door_.AlsoWatch(pty_.Master(), {});
  door_.AlsoWatch(pidfd_, {});
  close(pidfd_);
  if (!exitStatus_) {
    kill(pid_, SIGKILL);
    kill(pid_, SIGCONT);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

void ConsoleClient::TakeIn() {
  // The end of the terminal (EIO) once the client has gone: watched no more.
  if (!ReadWaiting(pty_.Master(), output_, &screen_)) {
    door_.AlsoWatch(pty_.Master(), {});
    terminalOpen_ = false;
  }
}

void ConsoleClient::Type(std::string_view keys) {
  // A partial write counts as a failure too, so keys are not lost unnoticed.
  if (write(pty_.Master(), keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    throw std::runtime_error("the console client does not take its keys");
  }
}

bool ConsoleClient::PumpUntil(const std::function<bool()>& done, Millis limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  for (;;) {
    // Asked before the deadline is looked at, so a condition already met counts even with no time
    // left.
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
    if (!door_.Ended()) {
      door_.Pump(deadline);
      continue;
    }
    // Once the door has ended, the client alone.
    pollfd fds[2] = {{terminalOpen_ ? pty_.Master() : -1, POLLIN, 0},
                     {exitStatus_ ? -1 : pidfd_, POLLIN, 0}};
    // poll skips a negative descriptor, so a closed terminal or a reaped client no longer wakes
    // it. A timeout or an interrupted wait goes back to the checks above.
    if (poll(fds, 2, MillisUntil(deadline)) <= 0) continue;
    if (fds[0].revents != 0) TakeIn();
    if (fds[1].revents != 0) Reap();
  }
}

void ConsoleClient::AwaitText(std::string_view text, Millis limit) {
  if (!PumpUntil([&] { return screen_.Shows(text); }, limit)) {
    throw std::runtime_error("the console client never showed \"" + std::string(text) +
                             "\"\nclient:\n" + screen_.Dump() + "\n" + door_.Report());
  }
}

std::optional<int> ConsoleClient::AwaitExit(Millis limit) {
  PumpUntil(
      [&] {
        // Asked on each turn, so the status is found even if no watch has reported the end yet.
        Reap();
        return exitStatus_.has_value();
      },
      limit);
  // The client's last words.
  TakeIn();
  return exitStatus_;
}

void ConsoleClient::Signal(int signalNumber) const { kill(pid_, signalNumber); }

ClientResult RunClientToEnd(const ClientLaunch& launch) {
  // The end the client's output is read from: the terminal's master, or the pipe's.
  std::optional<support::PtyPair> terminal;
  support::UniqueFd from;
  pid_t pid = -1;
  if (launch.onTerminal) {
    terminal.emplace(kRows, kCols);
    pid = Spawn(launch, terminal->Slave(), terminal->Slave(), terminal->Slave());
    terminal->CloseSlave();
  } else {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    from.Reset(out[0]);
    // Closed at the end of this block, or the test's own write end would keep the pipe from ever
    // reaching its end.
    const support::UniqueFd into(out[1]);
    const support::UniqueFd devNull(open("/dev/null", O_RDONLY | O_CLOEXEC));
    pid = Spawn(launch, devNull.Get(), into.Get(), -1);
  }
  const int fd = terminal ? terminal->Master() : from.Get();
  ClientResult result;
  const Clock::time_point deadline = Clock::now() + kPatience;
  char buffer[4096];
  for (;;) {
    pollfd entry{fd, POLLIN, 0};
    if (poll(&entry, 1, MillisUntil(deadline)) <= 0) break;
    // The terminal's end (EIO) or the pipe's once the client has gone.
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  int status = 0;
  // MillisUntil rounds up, so a poll that timed out is past the deadline here. The kill has to
  // precede the blocking waitpid, and the status is then 137.
  if (Clock::now() >= deadline) kill(pid, SIGKILL);
  if (waitpid(pid, &status, 0) == pid) result.status = support::ExitStatusOf(status);
  return result;
}

}  // namespace tunx::e2e

/*
 * Runs a door program in a forked child and plays the caller and the sysop on the far ends of its
 * descriptors. The constructor opens those channels, forks, and closes the parent's spare copies.
 * From then on output is gathered only inside a wait: PumpUntil tests its condition and calls
 * Pump, which polls the channels and a pidfd and appends to the received bytes, the error output
 * or the emulated screen. When the pidfd reports the end, Reap records the exit status and drains
 * the channels through Pump again. An ended door is pumped no further by PumpUntil, so
 * AwaitFromBbs reads its socket directly.
 */
#include "support/door_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "support/child_process.h"
#include "support/line_rate.h"
#include "support/uucp_lock_file.h"
#include "support/visible_bytes.h"

namespace tunx::e2e {
namespace {

constexpr int kRows = 25;
constexpr int kCols = 80;

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Writes all bytes, waiting in poll while the other side is full.
void WriteAll(int fd, std::string_view bytes) {
  // Set once for the whole text, so partial writes do not extend the wait for room.
  const Clock::time_point deadline = Clock::now() + kPatience;
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    // A full line (EAGAIN) or an interrupted call (EINTR) is no failure: both go on to the poll
    // below and then try the write again.
    if (n < 0 && errno != EAGAIN && errno != EINTR) {
      throw std::runtime_error(std::string("write to the door: ") + std::strerror(errno));
    }
    pollfd out{fd, POLLOUT, 0};
    if (poll(&out, 1, MillisUntil(deadline)) == 0) {
      throw std::runtime_error("the door does not take what is sent to it");
    }
  }
}

std::string Tail(const std::string& bytes, std::size_t length) {
  return bytes.size() <= length ? bytes : bytes.substr(bytes.size() - length);
}

bool IsSocketLine(CallerLine line) {
  return line == CallerLine::kSocket || line == CallerLine::kStdioSocket;
}

// A killed door cannot remove the UUCP lock of its line: the run does, so that the tests
// leave the machine's lock folder as they found it.
void RemoveLocksOf(pid_t pid) {
  // A lock is matched by its whole text, the door's process number as HdbPid writes it, so locks
  // that name other processes stay.
  const std::string text = support::HdbPid(pid);
  for (const char* folder : {"/run/lock", "/var/lock"}) {
    // With an error code given, a folder that is missing or unreadable yields no entries instead
    // of an exception, which matters as this runs in the destructor.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
      if (!entry.path().filename().string().starts_with("LCK..")) continue;
      if (support::LockFileText(entry.path()) == text) std::filesystem::remove(entry.path(), ignored);
    }
  }
}

// Lines whose caller's end the run holds as a socket of its own.
bool CallerOnSocket(CallerLine line) { return IsSocketLine(line) || line == CallerLine::kTcpPort; }

// Lines whose console, when there is one, is the door's standard input and output.
bool ConsoleOnStdio(CallerLine line) {
  return line == CallerLine::kSerialPty || line == CallerLine::kSocket ||
         line == CallerLine::kTcpPort;
}

}  // namespace

DoorRun::DoorRun(const std::string& folder, const DoorLaunch& launch)
    : line_(launch.line), telnet_(launch.telnet) {
  // Makes a write to a closed pipe or socket fail with EPIPE, which WriteAll turns into an
  // exception, instead of ending the test process. The setting holds for the whole process.
  signal(SIGPIPE, SIG_IGN);
  Spawn(folder, launch);
}

DoorRun::~DoorRun() {
  // A door that a test killed itself has status 128 + 9 = 137 and had no more chance to remove its
  // lock than one that is still running here.
  const bool killed = !Ended() || exitStatus_ == 128 + SIGKILL;
  if (!Ended()) {
    kill(pid_, SIGKILL);
    int status = 0;
    // Waiting before the locks are searched makes sure the door is gone and cannot create another
    // one after the search; it also leaves no zombie.
    waitpid(pid_, &status, 0);
  }
  if (killed) RemoveLocksOf(pid_);
  for (int fd : {pidfd_, errorIn_}) {
    if (fd >= 0) close(fd);
  }
  // A socket given by the launch stays open, since it belongs to the test that made it.
  if (ownsDoorSocket_) close(doorSocket_);
  // On pty lines callerIn_ is only the number of serial_'s master, so it is left to the pair. On
  // socket lines callerOut_ is the same descriptor, hence the single close.
  if (CallerOnSocket(line_) && callerIn_ >= 0) close(callerIn_);
  if (line_ == CallerLine::kStdioPipes) {
    for (int fd : {callerIn_, callerOut_}) {
      if (fd >= 0) close(fd);
    }
  }
}

const std::string& DoorRun::CallerSlavePath() const { return serial_->SlavePath(); }

termios DoorRun::CallerLineMode() const {
  // The copy Reap saved comes first, as the pty may be closed by the time a test asks.
  if (callerModeAtEnd_) return *callerModeAtEnd_;
  termios mode{};
  // On Linux the master answers with the settings of the slave's side, so the door's changes show
  // without opening the slave.
  if (!serial_ || tcgetattr(serial_->Master(), &mode) != 0) {
    throw std::runtime_error("the caller's line has no settings to read");
  }
  return mode;
}

unsigned DoorRun::CallerLineRate() const {
  if (!serial_) throw std::runtime_error("the caller's line has no rate to read");
  return support::LineRate(serial_->Master());
}

// The order matters. The line comes first because the later steps use its pty or socket; the error
// output comes before PutCallerOnStdio, which may close and replace it; the parent's copies are
// closed only after the fork, when the child has its own.
void DoorRun::Spawn(const std::string& folder, const DoorLaunch& launch) {
  OpenCallerLine(launch);
  DoorEnds ends;
  if (ConsoleOnStdio(line_) && !launch.withoutTerminal) {
    OpenConsole(ends);
  } else {
    OpenErrorOutput(launch, ends);
  }
  PutCallerOnStdio(launch, ends);
  // On a TCP line there is no descriptor yet; AcceptConnection asks for a non-blocking one when
  // the door connects.
  if (callerIn_ >= 0) SetNonBlocking(callerIn_);
  StartDoor(folder, launch, ends, Environment(folder, launch));
  CloseDoorEnds(launch, ends);
}

void DoorRun::OpenCallerLine(const DoorLaunch& launch) {
  if (line_ == CallerLine::kSerialPty || line_ == CallerLine::kStdioPty) {
    serial_ = std::make_unique<PtyPair>(kRows, kCols);
    callerIn_ = callerOut_ = serial_->Master();
    // Read before the fork, so these are the settings from before the door could change them.
    callerModeAtStart_ = CallerLineMode();
  }
  if (IsSocketLine(line_)) {
    doorSocket_ = launch.givenSocket;
    // With a given socket callerIn_ and callerOut_ stay -1: Send throws and Pump has no caller's
    // side to watch, because the test holds the other end.
    if (doorSocket_ < 0) {
      int ends[2];
      if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        throw std::runtime_error("socketpair failed");
      }
      doorSocket_ = ends[0];
      ownsDoorSocket_ = true;
      callerIn_ = callerOut_ = ends[1];
    }
  }
  if (line_ == CallerLine::kTcpPort) tcpListener_ = launch.tcpListener;
}

void DoorRun::OpenConsole(DoorEnds& ends) {
  console_ = std::make_unique<PtyPair>(kRows, kCols);
  // What the emulator answers goes back through the master, so the door reads it from its standard
  // input like typed keys. The check covers a console that TakeIn has already closed.
  screen_ = std::make_unique<TerminalScreen>(kRows, kCols, [this](std::string_view answer) {
    if (console_->Master() >= 0) WriteAll(console_->Master(), answer);
  });
  ends.in = ends.out = ends.err = ends.controlling = console_->Slave();
  SetNonBlocking(console_->Master());
}

void DoorRun::OpenErrorOutput(const DoorLaunch& launch, DoorEnds& ends) {
  if (launch.errorsToTerminal) {
    // Copies of both ends outlive the pair: the door's end is closed like a pipe's later.
    const PtyPair terminal(kRows, kCols);
    errorIn_ = fcntl(terminal.Master(), F_DUPFD_CLOEXEC, 0);
    ends.err = fcntl(terminal.Slave(), F_DUPFD_CLOEXEC, 0);
    if (errorIn_ < 0 || ends.err < 0) throw std::runtime_error("dup failed");
    SetNonBlocking(errorIn_);
    return;
  }
  int errorPipe[2];
  if (pipe2(errorPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  errorIn_ = errorPipe[0];
  ends.err = errorPipe[1];
  SetNonBlocking(errorIn_);
  if (ConsoleOnStdio(line_)) {
    ends.in = nullIn_ = open("/dev/null", O_RDONLY | O_CLOEXEC);
    // Output and error share one descriptor here, which CloseDoorEnds must therefore close only
    // once.
    ends.out = ends.err;
  }
}

void DoorRun::PutCallerOnStdio(const DoorLaunch& launch, DoorEnds& ends) {
  if (line_ == CallerLine::kStdioPty) {
    ends.in = ends.out = ends.controlling = serial_->Slave();
    if (launch.errorsToCaller) {
      // This drops the write end that OpenErrorOutput made. With no writer left, errorIn_ comes to
      // its end at the first read and TakeIn closes it.
      close(ends.err);
      ends.err = ends.out;
    }
  }
  if (line_ == CallerLine::kStdioSocket) ends.in = ends.out = doorSocket_;
  if (line_ == CallerLine::kStdioPipes) {
    int toDoor[2];
    int fromDoor[2];
    if (pipe2(toDoor, O_CLOEXEC) != 0 || pipe2(fromDoor, O_CLOEXEC) != 0) {
      throw std::runtime_error("pipe failed");
    }
    ends.in = toDoor[0];
    callerOut_ = toDoor[1];
    callerIn_ = fromDoor[0];
    ends.out = fromDoor[1];
    if (launch.errorsToOutput) {
      close(ends.err);
      ends.err = ends.out;
    }
  }
}

std::vector<std::string> DoorRun::Environment(const std::string& folder,
                                              const DoorLaunch& launch) const {
  // Each run's console socket in a folder of its own, so that runs side by side on the
  // same node number do not meet.
  std::vector<std::string> env = {"TERM=xterm", "LANG=C.UTF-8", "PATH=/usr/bin:/bin",
                                  "HOME=" + folder, "TUNX_CONSOLE_DIR=" + folder + "/.console"};
  // kSerialPty gets the variable in any case, kStdioPty only with comOnOwnTerminal; the other
  // lines have no pty to name.
  if (serial_ && (ConsoleOnStdio(line_) || launch.comOnOwnTerminal)) {
    env.push_back(launch.comVariable + "=" + serial_->SlavePath());
  }
  for (const std::string& entry : launch.environment) {
    // The '=' is kept in the name so that "TUNX_COM1=" does not also erase "TUNX_COM10=...". Each
    // entry must hold one: without it npos + 1 wraps to 0, and the empty name matches every
    // variable.
    const std::string name = entry.substr(0, entry.find('=') + 1);
    std::erase_if(env, [&](const std::string& old) { return old.starts_with(name); });
    env.push_back(entry);
  }
  return env;
}

void DoorRun::StartDoor(const std::string& folder, const DoorLaunch& launch,
                        const DoorEnds& ends, std::vector<std::string> env) {
  std::vector<std::string> args = {launch.binary};
  args.insert(args.end(), launch.args.begin(), launch.args.end());
  // Both arrays are made before the fork, which leaves the child nothing to build between fork and
  // exec.
  std::vector<char*> argv = support::ExecList(args);
  std::vector<char*> envp = support::ExecList(env);

  startedAt_ = Clock::now();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) BecomeDoor(folder, launch, ends, argv.data(), envp.data());
  // A pidfd becomes readable when its process ends, so the same poll that watches the channels
  // notices the exit. The number cannot be reused meanwhile, as the child is not reaped before
  // Reap or the destructor.
  pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  if (pidfd_ < 0) throw std::runtime_error("pidfd_open failed");
}

void DoorRun::BecomeDoor(const std::string& folder, const DoorLaunch& launch,
                         const DoorEnds& ends, char* const argv[], char* const envp[]) const {
  // Failures in the child end in _exit, which skips the exit handlers and buffered output copied
  // from the test. They show up as the door's status: 124 for the user, 125 for a limit, 126 for
  // processors or folder, 127 for the exec.
  support::TakeEnds(ends.controlling, ends.in, ends.out, ends.err);
  // The door gets no descriptor of the test's own, but for the BBS's socket.
  const int socketAt = line_ == CallerLine::kSocket ? launch.socketFd : -1;
  if (socketAt >= 0) {
    if (doorSocket_ != socketAt) dup2(doorSocket_, socketAt);
    // dup2 leaves close-on-exec clear on its copy, but it is not called when the socket already
    // has the right number; then the flag must be cleared here or the exec would close the socket.
    fcntl(socketAt, F_SETFD, 0);
    // Closes around the socket: at 10, this takes 3 to 9 and closefrom starts at 11. The max keeps
    // descriptors 0 to 2 open when socketAt is below 2.
    for (int fd = 3; fd < socketAt; ++fd) close(fd);
    closefrom(std::max(socketAt + 1, 3));
  } else {
    closefrom(3);
  }
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  for (int cpu : launch.cpus) CPU_SET(cpu, &cpus);
  if (!launch.cpus.empty() && sched_setaffinity(0, sizeof cpus, &cpus) != 0) _exit(126);
  constexpr uid_t kNobody = 65534;
  if (launch.asNobody && !support::BecomeUser(kNobody, false)) _exit(124);
  // Comes after the change of user, so with asNobody the folder must let that user in, or the run
  // ends with 126.
  if (chdir(folder.c_str()) != 0) _exit(126);
  for (const auto& [resource, value] : launch.limits) {
    // Soft and hard limit are set to the same value, so the door cannot raise the soft one later
    // within a higher hard limit.
    const rlimit limit{value, value};
    if (setrlimit(static_cast<__rlimit_resource_t>(resource), &limit) != 0) _exit(125);
  }
  execve(argv[0], argv, envp);
  _exit(127);
}

void DoorRun::CloseDoorEnds(const DoorLaunch& launch, const DoorEnds& ends) {
  // The parent keeps the serial pty's slave open until the door ends, so that the line
  // does not read as hung up before the door has opened it.
  if (console_) console_->CloseSlave();
  // A sysop's own terminal outlives the door, its settings readable afterwards.
  if (line_ == CallerLine::kStdioPty && !launch.comOnOwnTerminal) serial_->CloseSlave();
  // When error and output are one descriptor it is usually closed elsewhere: by the pty pair with
  // errorsToCaller, or below as ends.out with errorsToOutput. Only on console lines without a
  // terminal is this its sole close. A copy left open would keep errorIn_ from ever reaching its
  // end.
  if (!console_ && (ends.err != ends.out || ConsoleOnStdio(line_))) close(ends.err);
  if (nullIn_ >= 0) close(nullIn_);
  if (line_ == CallerLine::kStdioPipes) {
    close(ends.in);
    close(ends.out);
  }
}

void DoorRun::Send(std::string_view keys) {
  if (callerOut_ < 0) throw std::runtime_error("the caller's line is closed");
  WriteAll(callerOut_, keys);
}

void DoorRun::Type(std::string_view keys) {
  if (!console_ || console_->Master() < 0) throw std::runtime_error("no console");
  WriteAll(console_->Master(), keys);
}

void DoorRun::HangUp() {
  if (CallerOnSocket(line_)) {
    if (callerIn_ >= 0) close(callerIn_);
    callerIn_ = callerOut_ = -1;
    return;
  }
  if (line_ == CallerLine::kStdioPipes) {
    for (int* fd : {&callerIn_, &callerOut_}) {
      if (*fd >= 0) close(*fd);
      *fd = -1;
    }
    return;
  }
  // Losing the master is the hang-up the door sees on its side of the pty. The test's own slave
  // copy has no further use after that.
  serial_->CloseMaster();
  serial_->CloseSlave();
  callerIn_ = callerOut_ = -1;
}

// Reads what is waiting and, once the channel has ended, closes it in the way its owner needs: pty
// masters through their pair, pipes and sockets directly. `fd` refers to the member itself for the
// caller and error channels, so it is set to -1 last, after the comparisons that depend on its
// number.
void DoorRun::TakeIn(int& fd, std::string* into, bool toScreen) {
  std::string consoleBytes;
  const bool open = ReadWaiting(fd, into ? *into : consoleBytes, toScreen ? screen_.get() : nullptr);
  if (open) return;
  if (fd == callerIn_ && (line_ == CallerLine::kStdioPipes || CallerOnSocket(line_))) close(fd);
  if (fd == callerIn_ && serial_) serial_->CloseMaster();
  if (fd == errorIn_) close(fd);
  if (console_ && fd == console_->Master()) console_->CloseMaster();
  // On pipes the sending side is a descriptor of its own and stays usable when the door closes
  // only its output.
  if (fd == callerIn_ && line_ != CallerLine::kStdioPipes) callerOut_ = -1;
  fd = -1;
}

void DoorRun::AlsoWatch(int fd, std::function<void()> onReadable) {
  // Removing the old entry first keeps one callback for each descriptor; a second call replaces
  // the first.
  std::erase_if(also_, [fd](const auto& entry) { return entry.first == fd; });
  if (fd >= 0 && onReadable) also_.emplace_back(fd, std::move(onReadable));
}

void DoorRun::Pump(Clock::time_point deadline) {
  // Four are enough: the listener is watched only while callerIn_ is closed, so those two never
  // take a slot in the same round, and the console, error output and pidfd fill the rest.
  constexpr std::size_t kOwnFds = 4;
  std::vector<pollfd> fds(kOwnFds + also_.size());
  std::vector<int*> owners(fds.size());
  nfds_t count = 0;
  int consoleIn = console_ ? console_->Master() : -1;
  auto watch = [&](int& fd) {
    if (fd < 0) return;
    fds[count] = {fd, POLLIN, 0};
    // Kept in step with fds, so a handler can set the very variable it was polled from to -1.
    owners[count++] = &fd;
  };
  if (reading_) watch(callerIn_);
  if (callerIn_ < 0) watch(tcpListener_);
  watch(consoleIn);
  watch(errorIn_);
  watch(pidfd_);
  const nfds_t ownCount = count;
  // Copies: a callback may change what is watched.
  const auto also = also_;
  for (const auto& entry : also) fds[count++] = {entry.first, POLLIN, 0};
  // A timeout and an interrupted poll both return with nothing taken in; the callers loop and
  // check their own deadlines.
  if (poll(fds.data(), count, MillisUntil(deadline)) <= 0) return;
  // After the door's own channels: a timing of what the caller receives leaves out the
  // work of the others (an emulated console client, say).
  const auto takeInTheOthers = [&] {
    for (nfds_t i = ownCount; i < count; ++i) {
      // Runs from the copy, so a callback that an earlier one removed in this round is still
      // called once.
      if (fds[i].revents != 0) also[i - ownCount].second();
    }
  };
  for (nfds_t i = 0; i < ownCount; ++i) {
    int& fd = *owners[i];
    if (fds[i].revents == 0 || fd < 0) continue;
    if (&fd == &pidfd_) {
      Reap();
    } else if (&fd == &tcpListener_) {
      AcceptConnection();
    } else if (fd == callerIn_) {
      // A round with bytes for the caller handles nothing else. The skipped channels, the pidfd
      // among them, are still readable at the next poll, so the exit is taken only in a round
      // without caller's bytes.
      TakeIn(fd, telnet_ ? &raw_ : &received_, false);
      if (telnet_) wire_.Take(raw_, received_, commands_);
      // The caller's bytes are looked at before the console's are emulated, so that a
      // timing of what the caller receives does not include the emulator's work.
      return;
    } else if (fd == errorIn_) {
      TakeIn(fd, &errorOutput_, false);
    } else {
      TakeIn(fd, nullptr, true);
    }
  }
  takeInTheOthers();
}

void DoorRun::AcceptConnection() {
  callerIn_ = callerOut_ = accept4(tcpListener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  // One connection is all a BBS's port takes.
  if (callerIn_ >= 0) tcpListener_ = -1;
}

// Takes the exit status, then everything the door left in its channels.
void DoorRun::Reap() {
  if (Ended()) return;
  int status = 0;
  wait4(pid_, &status, 0, &usage_);
  exitStatus_ = support::ExitStatusOf(status);
  // Closed and cleared before the draining below, which calls Pump: a pidfd still watched would be
  // readable in every round.
  close(pidfd_);
  pidfd_ = -1;
  if (serial_) {
    // The settings the door left, read before the pty goes with its last slave.
    termios mode{};
    if (tcgetattr(serial_->Master(), &mode) == 0) callerModeAtEnd_ = mode;
    serial_->CloseSlave();
  }
  // A socket line stays open while the BBS holds its end: what the door left in it is
  // all there already.
  if (IsSocketLine(line_) && callerIn_ >= 0) {
    // A single read of what is there, since waiting for the end of a socket the test itself keeps
    // open would use up the whole deadline.
    ReadWaiting(callerIn_, telnet_ ? raw_ : received_, nullptr);
    if (telnet_) wire_.Take(raw_, received_, commands_);
    reading_ = false;
  }
  // Bounds the draining, because a process the door left behind may hold a channel open so that
  // its end never comes.
  const Clock::time_point deadline = Clock::now() + kPatience;
  int consoleIn = console_ ? console_->Master() : -1;
  const auto callerLeft = [&] { return callerIn_ >= 0 && !IsSocketLine(line_); };
  while (Clock::now() < deadline && (callerLeft() || consoleIn >= 0 || errorIn_ >= 0)) {
    // Overrides StopReading: a pty, pipe or TCP line must be read to its end, or callerLeft would
    // stay true until the deadline.
    reading_ = !IsSocketLine(line_);
    Pump(deadline);
    consoleIn = console_ ? console_->Master() : -1;
  }
}

bool DoorRun::AwaitFromBbs(std::string_view text, Millis limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  // Searches all that was received, so text that came before the door ended counts and returns at
  // once.
  while (received_.find(text) == std::string::npos) {
    pollfd in{callerIn_, POLLIN, 0};
    if (callerIn_ < 0 || poll(&in, 1, MillisUntil(deadline)) <= 0) return false;
    if (!ReadWaiting(callerIn_, telnet_ ? raw_ : received_, nullptr)) return false;
    if (telnet_) wire_.Take(raw_, received_, commands_);
  }
  return true;
}

bool DoorRun::PumpUntil(const std::function<bool()>& done, Millis limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  for (;;) {
    // Tested before Ended, so that what Reap drained from a door that has just ended still counts.
    // With a limit of 0 the condition is tested once and nothing is read.
    if (done()) return true;
    if (Ended() || Clock::now() >= deadline) return false;
    Pump(deadline);
  }
}

std::size_t DoorRun::AwaitCallerText(std::string_view text, std::size_t from, Millis limit) {
  std::size_t found = std::string::npos;
  const bool arrived = PumpUntil(
      [&] {
        // Each round searches again from `from`, so text split over two reads is found. For "OK"
        // in "AB OK" the match is at 3 and the result is 5; passing that as the next `from` avoids
        // finding the same text twice.
        found = received_.find(text, from);
        return found != std::string::npos;
      },
      limit);
  if (!arrived) {
    throw std::runtime_error("the caller never received \"" + Visible(text) + "\"\n" + Report());
  }
  return found + text.size();
}

void DoorRun::AwaitCallerBytes(std::size_t count, Millis limit) {
  if (!PumpUntil([&] { return received_.size() >= count; }, limit)) {
    throw std::runtime_error("the caller received " + std::to_string(received_.size()) +
                             " of " + std::to_string(count) + " bytes\n" + Report());
  }
}

bool DoorRun::AwaitConsole(const std::function<bool(const TerminalScreen&)>& shown,
                           Millis limit) {
  // Needs a run with a console, as screen_ is used without a check.
  return PumpUntil([&] { return shown(*screen_); }, limit);
}

void DoorRun::AwaitConsoleText(std::string_view text, Millis limit) {
  if (!AwaitConsole([&](const TerminalScreen& screen) { return screen.Shows(text); }, limit)) {
    throw std::runtime_error("the console never showed \"" + std::string(text) + "\"\n" +
                             Report());
  }
}

std::optional<int> DoorRun::AwaitExit(Millis limit) {
  // The result is not needed: exitStatus_ is still empty after a timeout, and a door that has
  // already ended returns at once.
  PumpUntil([&] { return Ended(); }, limit);
  return exitStatus_;
}

std::string DoorRun::Report() const {
  // The count is the full total while the text is only the end: of 1000 bytes, the last 400 are
  // shown.
  std::string report = "caller received " + std::to_string(received_.size()) +
                       " bytes, ending: " + Visible(Tail(received_, 400)) + "\n";
  if (exitStatus_) report += "door ended with status " + std::to_string(*exitStatus_) + "\n";
  if (screen_) report += "console:\n" + screen_->Dump();
  if (!errorOutput_.empty()) report += "standard error: " + Visible(errorOutput_) + "\n";
  return report;
}

}  // namespace tunx::e2e

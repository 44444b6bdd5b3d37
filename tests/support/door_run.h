#pragma once

#include <sys/resource.h>
#include <termios.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/child_output.h"
#include "support/telnet_wire.h"
#include "support/terminal_screen.h"
#include "support/pty_pair.h"

// One run of the built door, as a BBS starts it: in its door directory, with the caller's
// line on a pseudo-terminal (the door's COM port) or on its standard input and output, and
// the sysop's console on another pseudo-terminal read through a terminal emulator. Every
// wait has a deadline; nothing here sleeps except in poll.
namespace tunx::e2e {

using support::PtyPair;

// How long any single step of a door may take before a test gives up on it.
constexpr Millis kPatience{5000};

enum class CallerLine {
  kSerialPty,   // a pseudo-terminal named by TUNX_COMn; the console is on stdin/stdout
  kStdioPty,    // the caller on stdin/stdout, a pseudo-terminal that is the controlling tty
  kStdioPipes,  // the caller on stdin/stdout through plain pipes
  kSocket,      // a stream socket at descriptor socketFd, as a BBS hands it over; the
                // console is on stdin/stdout
  kStdioSocket, // the caller on stdin/stdout, a stream socket, as inetd hands it over
  kTcpPort,     // the door connects to a TCP port the test listens on (tcpListener), as
                // a BBS offers one; the console is on stdin/stdout
};

struct DoorLaunch {
  CallerLine line = CallerLine::kSerialPty;
  // The environment variable that names the serial pty's slave for the door.
  std::string comVariable = "TUNX_COM1";
  // kStdioPty: the COM variable names the door's own terminal too, as a sysop's
  // TUNX_COM1=$(tty) does.
  bool comOnOwnTerminal = false;
  std::vector<std::string> args;
  // "NAME=value" entries that add to or replace the door's usual environment (TERM=xterm,
  // the COM variable, ...).
  std::vector<std::string> environment;
  std::string binary = TUNX_BINARY;
  // Resource limits the door starts under, such as RLIMIT_FSIZE.
  std::vector<std::pair<int, rlim_t>> limits;
  // Socket lines: the descriptor number the door finds the socket at (kSocket), and the
  // door's end when the test plays the caller elsewhere; otherwise the run makes a pair
  // and plays the caller on its other end.
  int socketFd = 3;
  int givenSocket = -1;
  // kTcpPort: the listening socket the door's connection is taken from, as it comes; -1
  // when none is to come (a port that refuses).
  int tcpListener = -1;
  // The caller's program speaks telnet: what arrives is taken apart into the door's bytes
  // (Received) and its telnet commands (Commands).
  bool telnet = false;
  // The processors the door may run on; empty for any.
  std::vector<int> cpus;
  // kStdioPipes: standard error is the standard output pipe, as under a service whose log
  // takes both; what the door writes there arrives as Received.
  bool errorsToOutput = false;
  // The door runs as user and group nobody, as under a BBS's own user (the tests run as
  // root).
  bool asNobody = false;
  // Lines without a console: standard error is a terminal of its own, the sysop's, where
  // the door was started with the caller redirected; it arrives as ErrorOutput.
  bool errorsToTerminal = false;
  // kStdioPty: standard error is the caller's terminal too, as under a BBS that gives the
  // door one terminal for all three; what the door writes there arrives as Received.
  bool errorsToCaller = false;
  // kSerialPty, kSocket and kTcpPort: no console terminal either, as under a service:
  // standard input is /dev/null, standard output and error a pipe whose bytes arrive as
  // ErrorOutput.
  bool withoutTerminal = false;
};

class DoorRun {
 public:
  DoorRun(const std::string& folder, const DoorLaunch& launch);
  // Kills the door if it is still running.
  ~DoorRun();
  DoorRun(const DoorRun&) = delete;
  DoorRun& operator=(const DoorRun&) = delete;

  pid_t Pid() const { return pid_; }
  Clock::time_point StartedAt() const { return startedAt_; }
  const std::string& CallerSlavePath() const;
  // The descriptor the caller's bytes arrive on, for a poll over many runs; -1 once closed.
  int CallerFd() const { return reading_ ? callerIn_ : -1; }
  // The settings the door gave the caller's pseudo-terminal line (once it has ended, those
  // it left), and those the line had when the door was started.
  termios CallerLineMode() const;
  const termios& CallerLineModeAtStart() const { return callerModeAtStart_; }
  // The rate in bits per second the caller's line runs at, standard or not.
  unsigned CallerLineRate() const;

  // The caller's side.
  void Send(std::string_view keys);
  // Everything the caller has received so far; on a telnet line, the data without the
  // telnet commands.
  const std::string& Received() const { return received_; }
  // On a telnet line: the bytes as they came over the wire, and the commands among them.
  const std::string& RawReceived() const { return raw_; }
  const std::string& Commands() const { return commands_; }
  // The BBS's own end of a socket line, still open after the door has ended.
  int DoorSocket() const { return doorSocket_; }
  // After the door has ended, on a socket line: waits until `text` arrives from the BBS's
  // end; false at the deadline.
  bool AwaitFromBbs(std::string_view text, Millis limit = kPatience);
  // Waits until `text` has arrived at or after byte `from`; returns the offset just past it.
  // Throws with what was received when the deadline passes or the door ends first.
  std::size_t AwaitCallerText(std::string_view text, std::size_t from = 0,
                              Millis limit = kPatience);
  // Waits until at least `count` bytes have arrived in all.
  void AwaitCallerBytes(std::size_t count, Millis limit = kPatience);
  // The caller stops reading; the door's writes pile up in the line.
  void StopReading() { reading_ = false; }
  void ResumeReading() { reading_ = true; }
  // Closes the caller's end of the line: a hang-up on a pty, EOF and a broken pipe on pipes.
  void HangUp();

  // The sysop's side; absent when the caller is on standard input and output.
  bool HasConsole() const { return console_ != nullptr; }
  const TerminalScreen& Console() const { return *screen_; }
  void Type(std::string_view keys);
  // Waits until the console shows `text` anywhere; throws with the screen otherwise.
  void AwaitConsoleText(std::string_view text, Millis limit = kPatience);
  // Waits until `shown` holds for the console screen; false at the deadline or the end.
  bool AwaitConsole(const std::function<bool(const TerminalScreen&)>& shown,
                    Millis limit = kPatience);

  // Waits for the door to end: its exit code, 128 + the signal when a signal ended it, or
  // nothing while it still runs at the deadline.
  std::optional<int> AwaitExit(Millis limit = kPatience);
  bool Ended() const { return exitStatus_.has_value(); }
  const rusage& Usage() const { return usage_; }
  // What the door wrote on standard error when the caller is on standard input and output.
  const std::string& ErrorOutput() const { return errorOutput_; }
  // A summary of both sides for failure messages.
  std::string Report() const;

  // Other descriptors the waits watch while the door runs: `onReadable` takes in what
  // arrives on `fd`; an empty one stops watching it.
  void AlsoWatch(int fd, std::function<void()> onReadable);

  // Sleeps in poll until something happens or the deadline comes, and takes in what came.
  void Pump(Clock::time_point deadline);
  bool PumpUntil(const std::function<bool()>& done, Millis limit);

 private:
  // The descriptors the door is started with as its standard input, output and error, and
  // the terminal it takes as its controlling one; -1 for none.
  struct DoorEnds {
    int in = -1;
    int out = -1;
    int err = -1;
    int controlling = -1;
  };

  // Opens the line, the console or what stands for it, and starts the door on them.
  void Spawn(const std::string& folder, const DoorLaunch& launch);
  // The caller's line: the serial or stdio pty, the socket pair, or the TCP listener.
  void OpenCallerLine(const DoorLaunch& launch);
  // The sysop's console terminal, as the door's standard input, output and error.
  void OpenConsole(DoorEnds& ends);
  // Without a console terminal: standard error on a terminal of its own or a pipe, and on
  // console lines /dev/null and that pipe for standard input and output.
  void OpenErrorOutput(const DoorLaunch& launch, DoorEnds& ends);
  // Stdio lines: the caller's pty, socket or pipes as standard input and output.
  void PutCallerOnStdio(const DoorLaunch& launch, DoorEnds& ends);
  // The door's environment: the usual one, the COM variable, then the launch's own entries.
  std::vector<std::string> Environment(const std::string& folder,
                                       const DoorLaunch& launch) const;
  // Forks the door, execs it and opens the pidfd the waits watch it by.
  void StartDoor(const std::string& folder, const DoorLaunch& launch, const DoorEnds& ends,
                 std::vector<std::string> env);
  // In the forked child: the door's descriptors, processors, user, folder and limits, then
  // the exec.
  [[noreturn]] void BecomeDoor(const std::string& folder, const DoorLaunch& launch,
                               const DoorEnds& ends, char* const argv[],
                               char* const envp[]) const;
  // Closes the test's copies of the ends the door now holds.
  void CloseDoorEnds(const DoorLaunch& launch, const DoorEnds& ends);
  void TakeIn(int& fd, std::string* into, bool toScreen);
  void AcceptConnection();
  void Reap();

  CallerLine line_;
  std::unique_ptr<PtyPair> serial_;   // kSerialPty and kStdioPty
  termios callerModeAtStart_{};
  std::optional<termios> callerModeAtEnd_;
  std::unique_ptr<PtyPair> console_;  // kSerialPty
  int callerIn_ = -1;   // what the caller receives
  int callerOut_ = -1;  // what the caller sends
  int errorIn_ = -1;    // the door's standard error, on stdio lines
  int pidfd_ = -1;
  int doorSocket_ = -1;
  int tcpListener_ = -1;
  int nullIn_ = -1;
  std::vector<std::pair<int, std::function<void()>>> also_;
  bool ownsDoorSocket_ = false;
  bool telnet_ = false;
  TelnetWire wire_;
  std::string raw_;
  std::string commands_;
  pid_t pid_ = -1;
  bool reading_ = true;
  Clock::time_point startedAt_;
  std::string received_;
  std::string errorOutput_;
  std::unique_ptr<TerminalScreen> screen_;
  std::optional<int> exitStatus_;
  rusage usage_{};
};

}  // namespace tunx::e2e

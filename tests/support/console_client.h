#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/door_run.h"
#include "support/terminal_screen.h"
#include "support/pty_pair.h"

// `tunx --console ...` run by the test in a terminal of its own, a pseudo-terminal read
// through a terminal emulator, beside a door the test runs. Its terminal is watched in the
// door run's waits, so that both sides move on together.
namespace tunx::e2e {

struct ClientLaunch {
  std::vector<std::string> args;
  // The door's console folder (TUNX_CONSOLE_DIR).
  std::string consoleDir;
  std::string term = "xterm";
  // The folder the client runs in; the test's own when empty.
  std::string folder;
  // Run as this user and group instead of the test's own; with `overrideModes`, keeping
  // the power to pass the folder's and the socket's modes, so that only the door's check
  // of the peer's user stands in the way.
  std::optional<uid_t> uid;
  bool overrideModes = false;
  // RunClientToEnd: on a pseudo-terminal of its own, as standard input, output and error,
  // instead of no input and a pipe.
  bool onTerminal = false;
  // Where the system's terminal descriptions are hidden (HideTerminalDescriptions).
  bool withoutTerminalDescriptions = false;
};

class ConsoleClient {
 public:
  ConsoleClient(DoorRun& door, const ClientLaunch& launch);
  // Kills the client if it still runs.
  ~ConsoleClient();
  ConsoleClient(const ConsoleClient&) = delete;
  ConsoleClient& operator=(const ConsoleClient&) = delete;

  pid_t Pid() const { return pid_; }
  const TerminalScreen& Screen() const { return screen_; }
  // Everything the client wrote to its terminal (and standard error, the same terminal).
  const std::string& Output() const { return output_; }
  void Type(std::string_view keys);
  // Waits, pumping the door too, until the screen shows `text`; throws otherwise.
  void AwaitText(std::string_view text, Millis limit = kPatience);
  // Waits until the client has ended: its exit status, or nothing at the deadline.
  std::optional<int> AwaitExit(Millis limit = kPatience);
  void Signal(int signalNumber) const;

 private:
  void TakeIn();
  // Pumps the door's run while it lasts, the client alone afterwards.
  bool PumpUntil(const std::function<bool()>& done, Millis limit);
  // Takes the exit status once the client has ended.
  void Reap();

  DoorRun& door_;
  support::PtyPair pty_;
  TerminalScreen screen_;
  std::string output_;
  pid_t pid_ = -1;
  int pidfd_ = -1;
  bool terminalOpen_ = true;
  std::optional<int> exitStatus_;
};

// Runs `tunx ARGS` to its end with standard output and error captured, as a sysop's shell
// does (the listing), or on a terminal (launch.onTerminal); gives the exit status and the
// output. A client still running after the harness's patience is killed.
struct ClientResult {
  int status = -1;
  std::string output;
};
ClientResult RunClientToEnd(const ClientLaunch& launch);

}  // namespace tunx::e2e

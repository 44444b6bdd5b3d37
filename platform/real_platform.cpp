#include "platform/real_platform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string_view>
#include <utility>

#include "platform/console/console.h"
#include "platform/console/console_folder.h"
#include "platform/console/console_server.h"
#include "platform/console/counted_keyboard.h"
#include "platform/environment_switch.h"
#include "platform/files.h"
#include "platform/console/local_screen.h"
#include "platform/real_clock.h"
#include "platform/line/real_serial_line.h"
#include "platform/real_system_log.h"
#include "platform/line/real_uart.h"
#include "platform/real_waiter.h"

namespace tunx {
namespace {

std::string JoinArguments(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

// Whether standard error leads to the caller too (or nowhere), so that nothing meant for
// the sysop may be written there: it is closed, or, while the caller may be on standard
// input and output, it is the same file as one of them.
bool StderrReachesCaller(bool callerMayBeOnStdio) {
  struct stat error {};
  if (fstat(STDERR_FILENO, &error) != 0) return true;
  if (!callerMayBeOnStdio) return false;
  for (int fd : {STDIN_FILENO, STDOUT_FILENO}) {
    struct stat other {};
    if (fstat(fd, &other) == 0 && other.st_dev == error.st_dev && other.st_ino == error.st_ino &&
        other.st_rdev == error.st_rdev) {
      return true;
    }
  }
  return false;
}

// Starts the sysop's console, if it is to run, before the door's first wait.
class ConsoleStartingWaiter : public Waiter {
 public:
  ConsoleStartingWaiter(std::function<bool()> startConsole, Waiter& waiter)
      : startConsole_(std::move(startConsole)), waiter_(waiter) {}

  void Wait(std::optional<std::int64_t> wakeAt) override {
    startConsole_();
    waiter_.Wait(wakeAt);
  }

 private:
  std::function<bool()> startConsole_;
  Waiter& waiter_;
};

}  // namespace

// The sysop's screen and console, the caller's line and its modem registers, the clock,
// the files and the waiter of a real run, and the choices that tie them together.
struct RealMachine {
  RealMachine(int argc, char** argv)
      : platform{screen, keyboard, line, uart, clock, files, waiter, JoinArguments(argc, argv),
                 SwitchedOn("TUNX_ANSI_CLEAR")} {
    screen.CopyNotesTo([this](std::string_view note) { CopyNote(note); });
    platform.systemLog = &systemLog;
    platform.callBegan = [this](const std::string& caller, const std::string& since) {
      server.SetCall(caller, since);
    };
  }

  bool CallerOnStdio() const { return line.OnStdio() || uart.AttachedToStdio(); }

  // Until DOOR.DEF has named the port, the caller may be anywhere. Once it names another
  // line (or none), a service's log that takes standard output and error alike is the
  // sysop's.
  bool NotesMayReachCaller() const {
    return StderrReachesCaller(!uart.Attached() || CallerOnStdio());
  }

  // Starts the console the first time it is wanted (the door's first wait, or the question
  // whether anybody is at the keyboard), once start-up has named the port: a caller on
  // standard input and output leaves no terminal for the sysop, who can then attach from
  // elsewhere to the console socket.
  bool ConsoleRuns() {
    if (!consoleDecided) {
      consoleDecided = true;
      if (!CallerOnStdio()) console.Start();
      if (!console.Started()) OfferConsoleSocket();
      // No console, no socket and no last screen to leave: nothing will ever show the
      // screen.
      if (!console.Started() && !server.IsOpen() && ScreenCopy() == nullptr) {
        screen.StopKeeping();
      }
    }
    return console.Started();
  }

  // A door that cannot offer its console (a second door on the node, a folder open to
  // others) still serves its caller, and says why once where the sysop may read it.
  void OfferConsoleSocket() {
    const std::string why = server.Open(ConsoleFolder(), NodeOfCommandTail(platform.commandTail));
    if (!why.empty()) TellOnStderr(why, NotesMayReachCaller());
  }

  // Where the last screen is left when the door ends: the sysop's terminal, else standard
  // error when that is a terminal of the sysop's; nowhere under a BBS or a service that
  // logs standard error, whose log would fill with a screen per call. Until DOOR.DEF has
  // named the port, a terminal on standard input and output is taken for the sysop's, who
  // is trying the door by hand: under a BBS a readable DOOR.DEF is there. The call log
  // keeps the notes whatever happens here.
  std::FILE* ScreenCopy() const {
    if (!CallerOnStdio() && isatty(STDOUT_FILENO)) return stdout;
    if (isatty(STDERR_FILENO) && !NotesMayReachCaller()) return stderr;
    return nullptr;
  }

  // A note for the sysop that no screen will show goes to standard error as it comes.
  void CopyNote(std::string_view note) const {
    if (ScreenCopy() == nullptr) TellOnStderr(note, NotesMayReachCaller());
  }

  // Standard error is the sysop's only when it does not lead to the caller; the call log
  // keeps every note besides.
  static void TellOnStderr(std::string_view note, bool mayReachCaller) {
    if (mayReachCaller) return;
    std::fprintf(stderr, "tunx: %.*s\n", static_cast<int>(note.size()), note.data());
    std::fflush(stderr);
  }

  LocalScreen screen;
  Console console{screen};
  ConsoleServer server{screen};
  CountedKeyboard keyboard{console, [this] { return ConsoleRuns(); }, &server};
  RealClock clock;
  RealSerialLine line{clock};
  RealUart uart{line};
  Files files{"."};
  RealSystemLog systemLog{ChooseSyslogFacility(std::getenv("TUNX_SYSLOG"))};
  RealWaiter sleeper{console, keyboard, line, clock};
  ConsoleStartingWaiter waiter{[this] { return ConsoleRuns(); }, sleeper};
  Platform platform;
  bool consoleDecided = false;
  bool shutDown = false;
};

namespace {

class NoKeyboard : public Keyboard {
 public:
  std::optional<std::string> PollKey() override { return std::nullopt; }
  unsigned TakeHotKeys() override { return 0; }
  bool Attended() override { return false; }
};

// A check reads and looks; it never waits for anything.
class NoWaiter : public Waiter {
 public:
  void Wait(std::optional<std::int64_t>) override {}
};

}  // namespace

struct CheckMachine {
  CheckMachine(int argc, char** argv)
      : platform{screen, keyboard, line, uart, clock, files, waiter, JoinArguments(argc, argv)} {
    // Nothing will ever show the screen: notes go to whoever checks.
    screen.StopKeeping();
  }

  LocalScreen screen;
  NoKeyboard keyboard;
  RealClock clock;
  RealSerialLine line{clock};
  RealUart uart{line};
  Files files{"."};
  NoWaiter waiter;
  Platform platform;
};

CheckPlatform::CheckPlatform(int argc, char** argv)
    : machine_(std::make_unique<CheckMachine>(argc, argv)) {}

CheckPlatform::~CheckPlatform() = default;

Platform& CheckPlatform::Get() { return machine_->platform; }

RealPlatform::RealPlatform(int argc, char** argv) : machine_(std::make_unique<RealMachine>(argc, argv)) {}

RealPlatform::~RealPlatform() { Shutdown(); }

Platform& RealPlatform::Get() { return machine_->platform; }

void RealPlatform::Shutdown() {
  RealMachine& machine = *machine_;
  if (machine.shutDown) return;
  machine.shutDown = true;
  // Decided while the line still tells whether the caller is on standard input and output.
  std::FILE* out = machine.ScreenCopy();
  const bool mayReachCaller = machine.NotesMayReachCaller();
  machine.line.Close();
  machine.files.CloseAll();
  machine.console.Stop();
  // A console attached from elsewhere is shown how the call ended, if it takes it at once.
  machine.server.Flush();
  machine.server.Close();
  if (out != nullptr) {
    PrintScreenText(machine.screen, out);
    std::fflush(out);
  }
  // Said last, below the screen left behind, where the sysop reads it first.
  if (const std::string& note = machine.console.StandInNote(); !note.empty()) {
    RealMachine::TellOnStderr(note, mayReachCaller);
  }
}

}  // namespace tunx

#include "platform/real_platform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/console.h"
#include "platform/counted_keyboard.h"
#include "platform/files.h"
#include "platform/local_screen.h"
#include "platform/real_clock.h"
#include "platform/real_serial_line.h"
#include "platform/real_uart.h"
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
// the sysop may be written there.
bool StderrReachesCaller() {
  struct stat error {};
  if (fstat(STDERR_FILENO, &error) != 0) return true;
  for (int fd : {STDIN_FILENO, STDOUT_FILENO}) {
    struct stat other {};
    if (fstat(fd, &other) == 0 && other.st_dev == error.st_dev && other.st_ino == error.st_ino &&
        other.st_rdev == error.st_rdev) {
      return true;
    }
  }
  return false;
}

// Starts the sysop's console at the door's first wait, once start-up has named the port: a
// caller on standard input and output leaves no terminal for the sysop, and the screen is
// only kept.
class ConsoleStartingWaiter : public Waiter {
 public:
  ConsoleStartingWaiter(Console& console, const RealSerialLine& line, const RealUart& uart,
                        Waiter& waiter)
      : console_(console), line_(line), uart_(uart), waiter_(waiter) {}

  void Wait(std::optional<std::int64_t> wakeAt) override {
    if (!decided_) {
      decided_ = true;
      if (!line_.OnStdio() && !uart_.AttachedToStdio()) console_.Start();
    }
    waiter_.Wait(wakeAt);
  }

 private:
  Console& console_;
  const RealSerialLine& line_;
  const RealUart& uart_;
  Waiter& waiter_;
  bool decided_ = false;
};

}  // namespace

struct RealPlatform::Parts {
  Parts(int argc, char** argv)
      : platform{screen, keyboard, line, uart, clock, files, waiter, JoinArguments(argc, argv)} {}

  bool CallerOnStdio() const { return line.OnStdio() || uart.AttachedToStdio(); }

  LocalScreen screen;
  Console console{screen};
  CountedKeyboard keyboard{console};
  RealClock clock;
  RealSerialLine line{clock};
  RealUart uart{line};
  Files files{"."};
  RealWaiter sleeper{console, keyboard, line, clock};
  ConsoleStartingWaiter waiter{console, line, uart, sleeper};
  Platform platform;
  bool shutDown = false;
};

RealPlatform::RealPlatform(int argc, char** argv) : parts_(std::make_unique<Parts>(argc, argv)) {}

RealPlatform::~RealPlatform() { Shutdown(); }

Platform& RealPlatform::Get() { return parts_->platform; }

void RealPlatform::Shutdown() {
  Parts& parts = *parts_;
  if (parts.shutDown) return;
  parts.shutDown = true;
  const bool callerOnStdio = parts.CallerOnStdio();
  parts.line.Close();
  parts.files.CloseAll();
  parts.console.Stop();
  if (callerOnStdio && StderrReachesCaller()) return;
  std::FILE* out = callerOnStdio ? stderr : stdout;
  PrintScreenText(parts.screen, out);
  std::fflush(out);
}

}  // namespace tunx

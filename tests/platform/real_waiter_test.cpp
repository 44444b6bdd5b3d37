/*
 * Puts RealWaiter to sleep on real descriptors and checks what ends the wait: a byte or hang-up on
 * a pseudo-terminal, a stop signal, a dropped carrier, a console key, or the deadline. Most tests
 * give an action to a Later, which performs it from a second thread while the test thread sleeps
 * in Wait. The clock then tells whether the wait ended before its deadline. Several tests wait a
 * second time without touching the input, because a waiter that kept waking for something already
 * reported would spin.
 */
#include "platform/real_waiter.h"

#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include "line_test_support.h"
#include "platform/line/real_uart.h"
#include "platform/stop_signals.h"

namespace tunx::testing {
namespace {

using ::testing::IsEmpty;

// Runs `action` on another thread after `ms` milliseconds; joins when it goes.
class Later {
 public:
  Later(int ms, std::function<void()> action)
      : thread_([ms, action = std::move(action)] {
          std::this_thread::sleep_for(std::chrono::milliseconds(ms));
          action();
        }) {}
  // The join keeps whatever the action captured by reference alive until it has run. Tests put a
  // Later in an inner block so that the checks after the block run with the action finished.
  ~Later() { thread_.join(); }
  Later(const Later&) = delete;
  Later& operator=(const Later&) = delete;

 private:
  std::thread thread_;
};

class RealWaiterTest : public ::testing::Test {
 protected:
  RealWaiterTest() {
    uart.Attach("COM1");
    line.Open("COM1: 19200,N,8,1");
  }

  // Waits for a deadline `seconds` ahead; returns whether the wait ended before it.
  bool EndsEarly(int seconds) {
    // With the clock at 100 and `seconds` 3 the deadline is 103: a return at 102 counts as early,
    // one at 103 does not.
    const std::int64_t deadline = clock.SecondsOfDay() + seconds;
    waiter.Wait(deadline);
    return clock.SecondsOfDay() < deadline;
  }

  // Members are built in this order and destroyed in reverse, so the line must stand before the
  // uart, and the waiter after the four objects it is given.
  PtyPair pty;
  ErrorRecord errors;
  RealClock clock;
  RealSerialLine line{clock};
  RealUart uart{line};
  LocalScreen screen;
  Console console{screen};
  CountedKeyboard keyboard{console};
  RealWaiter waiter{console, keyboard, line, clock};
};

// Counts user and system time of the calling thread alone, so other threads of the test program
// add nothing to the figure.
double ThreadCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// TUNX_IDLE_WAIT_SECONDS lengthens the wait to measure an idle door's cost by hand.
TEST_F(RealWaiterTest, ReturnsAtItsDeadlineWhenNothingArrives) {
  const char* configured = std::getenv("TUNX_IDLE_WAIT_SECONDS");
  // Text that is not a number makes atoi return 0, which puts the deadline at the present second.
  const int seconds = configured != nullptr ? std::atoi(configured) : 1;
  const double cpuBefore = ThreadCpuSeconds();
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(EndsEarly(seconds));
  const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - started;
  const double cpu = ThreadCpuSeconds() - cpuBefore;
  std::printf("idle wait of %.3f s cost %.6f s of processor time\n", waited.count(), cpu);
  // The cost is recorded and printed but held to no limit, so a busy wait would not fail here.
  RecordProperty("idle_cpu_microseconds", static_cast<int>(cpu * 1e6));
}

TEST_F(RealWaiterTest, DeliversPendingOutputBeforeItSleeps) {
  line.Write("PRESS (C)ONTINUE");
  // Write only queues the text; nothing may reach the far side before the wait.
  EXPECT_FALSE(pty.FarSideHasInput());
  // The deadline is the present second, so delivery has to happen even when no time is left to
  // sleep.
  waiter.Wait(clock.SecondsOfDay());
  EXPECT_EQ(pty.ReadAtFarSide(16, 1000), "PRESS (C)ONTINUE");
}

TEST_F(RealWaiterTest, ACallersByteWakesItUntilTheDoorTakesIt) {
  {
    Later send(200, [&] { pty.SendFromFarSide("xy"); });
    EXPECT_TRUE(EndsEarly(3));
  }
  // Both bytes are still unread, yet this wait must run to its deadline: the wait before it
  // already reported them.
  EXPECT_FALSE(EndsEarly(1)) << "a door waiting for other input sleeps on";
  // Taking 'x' arms the line again, so 'y', which arrived with it, ends the next wait.
  EXPECT_EQ(line.ReadChar(), 'x');
  EXPECT_TRUE(EndsEarly(3)) << "the next byte is already here";
  EXPECT_EQ(line.ReadChar(), 'y');
  EXPECT_THAT(errors.Codes(), IsEmpty());
}

TEST_F(RealWaiterTest, AHangUpWakesItAndDropsTheCarrier) {
  {
    Later hangUp(200, [&] { pty.CloseMaster(); });
    EXPECT_TRUE(EndsEarly(3));
  }
  EXPECT_EQ(uart.In(kFirstModemStatus) & kCarrierDetectBit, 0);
  // A closed master keeps the descriptor reporting a hang-up to every poll, so a waiter still
  // watching it would return at once each time.
  EXPECT_FALSE(EndsEarly(1)) << "a line that has hung up wakes no more waits";
}

// Output nobody takes is still pending when the door waits; a hang-up then must end the
// wait like any other, the output dropped with the line.
TEST_F(RealWaiterTest, AHangUpDuringItsOwnFlushWakesItAndDropsTheCarrier) {
  // With the terminal's buffer full, the text written next cannot leave and is still pending when
  // the master closes.
  pty.FillTowardsFarSide();
  line.Write("PRESS (C)ONTINUE");
  {
    Later hangUp(300, [&] { pty.CloseMaster(); });
    EXPECT_TRUE(EndsEarly(5));
  }
  EXPECT_TRUE(line.HungUp());
  EXPECT_FALSE(line.HasPendingOutput());
  EXPECT_EQ(uart.In(0x3FE) & 0x80, 0);
  EXPECT_FALSE(EndsEarly(1)) << "a line that has hung up wakes no more waits";
}

TEST_F(RealWaiterTest, AStopSignalWakesItAndReachesTheHandler) {
  // The handler is a lambda without captures, so it can only reach a variable with static storage.
  static int stoppedBy = 0;
  ASSERT_EQ(InstallStopSignals([](int signalNumber) { stoppedBy = signalNumber; }), 0);
  {
    // kill addresses the whole process, whereas raise would send the signal to the helper thread
    // itself.
    Later stop(200, [] { kill(getpid(), SIGTERM); });
    EXPECT_TRUE(EndsEarly(3));
  }
  EXPECT_EQ(stoppedBy, SIGTERM);
  // Signal handlers belong to the process, so the defaults go back for the tests that follow.
  for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) std::signal(signalNumber, SIG_DFL);
}

struct ModemLinesCase {
  const char* name;
  bool modemLines;
};

// A dropped carrier ends a long idle wait within about a second on a line with modem
// lines, which it looks at between slices of the sleep; a line without them is never
// asked and never woken.
TEST(RealWaiterWithModemLines, ADroppedCarrierEndsAnIdleWaitWithinASecond) {
  for (const ModemLinesCase c : {ModemLinesCase{"modem lines", true}, ModemLinesCase{"none", false}}) {
    SCOPED_TRACE(c.name);
    const PtyPair pty;
    const ErrorRecord errors;
    const PlayedModemLines played(TIOCM_CAR | TIOCM_DSR);
    // Must be set before Open, which is when the line asks whether it has modem lines.
    PlayedModemLines::present = c.modemLines;
    RealClock clock;
    RealSerialLine line{clock, PlayedModemLines::Read};
    LocalScreen screen;
    Console console{screen};
    CountedKeyboard keyboard{console};
    RealWaiter waiter{console, keyboard, line, clock};
    line.Open("COM1: 19200,N,8,1");
    ASSERT_EQ(line.HasModemLines(), c.modemLines);
    // The line that should wake gets a distant deadline, so ending within 5 seconds cannot be
    // mistaken for reaching it. The other has to sleep its wait out, so its deadline is near.
    const int deadlineSeconds = c.modemLines ? 20 : 2;
    const auto started = std::chrono::steady_clock::now();
    {
      Later drop(300, [] { PlayedModemLines::lines = TIOCM_DSR; });
      waiter.Wait(clock.SecondsOfDay() + deadlineSeconds);
    }
    const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - started;
    if (c.modemLines) {
      EXPECT_LT(waited.count(), 5.0) << "the wait slept on past the carrier drop";
      EXPECT_TRUE(line.HungUp());
    } else {
      // The deadline is a whole second, so a wait begun late in one, say at 10.9, reaches 12 after
      // only 1.1 seconds.
      EXPECT_GE(waited.count(), 1.0);
      EXPECT_FALSE(line.HungUp()) << "a pty is never asked for modem lines";
      EXPECT_EQ(PlayedModemLines::reads, 1) << "asked once, at the open";
    }
    EXPECT_THAT(errors.Codes(), IsEmpty());
  }
}

// The sysop's console on a pseudo-terminal as standard input and output.
TEST(RealWaiterWithConsole, KeysLeftWaitingWakeItAgainOnlyOnceOneIsTaken) {
  const EnvironmentVariable term("TERM", "xterm");
  const PtyPair sysop;
  Redirect input{STDIN_FILENO, sysop.Slave()};
  Redirect output{STDOUT_FILENO, sysop.Slave()};
  LocalScreen screen;
  Console console{screen};
  CountedKeyboard keyboard{console};
  RealClock clock;
  RealSerialLine line{clock};
  RealWaiter waiter{console, keyboard, line, clock};
  const auto endsEarly = [&](int seconds) {
    const std::int64_t deadline = clock.SecondsOfDay() + seconds;
    waiter.Wait(deadline);
    return clock.SecondsOfDay() < deadline;
  };
  // Results are kept in variables until standard output is restored; a failure message printed
  // earlier would go to the pseudo-terminal.
  const bool started = console.Start();
  sysop.SendFromFarSide("\x1b[20~");  // F9
  const bool wokenByHotKey = endsEarly(3);
  const bool sleptPastTheWaitingHotKey = !endsEarly(1);
  const unsigned hotKeys = keyboard.TakeHotKeys();
  sysop.SendFromFarSide("ab");
  const bool wokenByKeys = endsEarly(3);
  const auto first = keyboard.PollKey();
  // "b" is already waiting, and taking "a" is what lets it end this wait.
  const bool endedForTheSecondKey = endsEarly(3);
  const auto second = keyboard.PollKey();
  console.Stop();
  output.Restore();
  input.Restore();
  sysop.ReadAtFarSide(1 << 20, 0);

  ASSERT_TRUE(started);
  EXPECT_TRUE(wokenByHotKey);
  EXPECT_TRUE(sleptPastTheWaitingHotKey) << "a typed line leaves the hot keys waiting";
  EXPECT_EQ(hotKeys, kHotKeyF9);
  EXPECT_TRUE(wokenByKeys);
  EXPECT_EQ(first, "a");
  EXPECT_TRUE(endedForTheSecondKey);
  EXPECT_EQ(second, "b");
}

}  // namespace
}  // namespace tunx::testing

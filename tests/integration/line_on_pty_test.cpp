#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "platform/console/console.h"
#include "platform/error_report.h"
#include "platform/console/counted_keyboard.h"
#include "platform/files.h"
#include "platform/console/local_screen.h"
#include "platform/real_clock.h"
#include "platform/line/real_serial_line.h"
#include "platform/line/real_uart.h"
#include "platform/real_waiter.h"
#include "startup/door.h"
#include "startup/link_setup.h"
#include "startup/start_door.h"
#include "terminal/line_input.h"
#include "terminal/output.h"
#include "support/pty_pair.h"
#include "terminal/program_end.h"
#include "unit/end_status.h"

// The line editor on the real serial line, UART and waiter, with a pseudo-terminal as the
// caller's modem: the test holds the master, the door opens the slave as COM2.
namespace tunx::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Counts the door's sleeps, so that a wait can be shown not to spin.
class CountingWaiter : public Waiter {
 public:
  explicit CountingWaiter(Waiter& waiter) : waiter_(waiter) {}
  void Wait(std::optional<std::int64_t> wakeAt) override {
    ++waits;
    waiter_.Wait(wakeAt);
  }
  int waits = 0;

 private:
  Waiter& waiter_;
};

// A serial device's modem lines played on the pty: what the line's reader of modem lines
// reports, set by the test.
std::atomic<int> playedModemLines{0};
std::optional<int> ReadPlayedModemLines(int) { return playedModemLines.load(); }

class LineOnPtyTest : public ::testing::Test {
 protected:
  explicit LineOnPtyTest(ModemLinesReader readModemLines = ReadModemLines)
      : line{clock, readModemLines} {
    playedModemLines = TIOCM_CAR | TIOCM_DSR;
    setenv("TUNX_COM2", pty_.SlavePath().c_str(), 1);
    InstallDoor(state, platform);
    state.comPort = "COM2";
    SelectUartPorts();
    line.Open("COM2:2400,N,8,1,CS,DS,CD");
    pty_.CloseSlave();  // the door's descriptor is the only one left on the slave
    SetTerminalConstants();
    state.inactivityMinutes = "5";
    state.endTime = static_cast<float>(clock.SecondsOfDay() + 3600);
  }

  ~LineOnPtyTest() override {
    if (hangUp_.joinable()) hangUp_.join();
    line.Close();
    unsetenv("TUNX_COM2");
  }

  // The caller's modem hangs up after the delay; returns the moment it did.
  void HangUpAfter(std::chrono::milliseconds delay) {
    hangUp_ = std::thread([this, delay] {
      std::this_thread::sleep_for(delay);
      hungUpAt_ = Clock::now();
      pty_.CloseMaster();
    });
  }

  // A modem line has no window size.
  support::PtyPair pty_{0, 0};
  DoorState state{};
  LocalScreen screen;
  Console console{screen};  // never started: no sysop's terminal in a test
  CountedKeyboard keyboard{console};
  RealClock clock;
  RealSerialLine line;
  RealUart uart{line};
  Files files;
  RealWaiter realWaiter{console, keyboard, line, clock};
  CountingWaiter waiter{realWaiter};
  Platform platform{screen, keyboard, line, uart, clock, files, waiter, ""};

  std::thread hangUp_;
  std::atomic<Clock::time_point> hungUpAt_{};
};

TEST_F(LineOnPtyTest, TheCallersAnswerArrivesAndIsEchoed) {
  const std::string answer = "20\r";
  pty_.SendFromFarSide(answer);
  AskLine();
  EXPECT_EQ(state.ioText, "20");
  line.Flush();  // output is delivered before the door's next sleep; there is none here
  EXPECT_EQ(pty_.ReadAtFarSide(4, 2000), "20\r\n");
  EXPECT_FALSE(pty_.FarSideHasInput());
}

TEST_F(LineOnPtyTest, AHangUpEndsTheDoorWithinASecond) {
  HangUpAfter(std::chrono::milliseconds(300));
  EXPECT_EQ(EndStatus(AskLine), ExitStatus::kCarrierLost);
  const auto afterHangUp = Clock::now() - hungUpAt_.load();
  std::printf("hang-up noticed after %lld us\n",
              static_cast<long long>(
                  std::chrono::duration_cast<std::chrono::microseconds>(afterHangUp).count()));
  EXPECT_LT(afterHangUp, std::chrono::seconds(1));
  EXPECT_FALSE(line.IsOpen());
}

// Ten seconds at a prompt with nothing arriving: the door sleeps in the kernel and the
// processor time it takes is printed.
TEST_F(LineOnPtyTest, AnIdlePromptSleeps) {
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  const auto start = Clock::now();
  HangUpAfter(std::chrono::seconds(10));
  EXPECT_EQ(EndStatus(AskLine), ExitStatus::kCarrierLost);
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  const auto micros = [](const timeval& t) { return t.tv_sec * 1'000'000L + t.tv_usec; };
  const long cpu = micros(after.ru_utime) + micros(after.ru_stime) - micros(before.ru_utime) -
                   micros(before.ru_stime);
  const auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  std::printf("idle prompt: %ld us of processor time in %lld ms, %d waits\n", cpu,
              static_cast<long long>(wall.count()), waiter.waits);
  RecordProperty("cpu_microseconds", std::to_string(cpu));
  EXPECT_LE(waiter.waits, 3);
}

// The line as a serial device with modem lines; the pty carries its bytes.
class ModemLineOnPtyTest : public LineOnPtyTest {
 protected:
  // The dropped output is reported as the door's trap sees it: code 57, passed over.
  ModemLineOnPtyTest() : LineOnPtyTest(ReadPlayedModemLines) {
    SetErrorHandler([](int) {});
  }

  // Reads whatever reaches the caller's side until the test ends, as a fast caller does.
  void DrainFarSide() {
    drain_ = std::thread([this] {
      char bytes[4096];
      while (!stopDraining_) {
        pollfd fd{pty_.Master(), POLLIN, 0};
        if (poll(&fd, 1, 50) > 0 && read(pty_.Master(), bytes, sizeof bytes) <= 0) return;
      }
    });
  }

  ~ModemLineOnPtyTest() override {
    SetErrorHandler(nullptr);
    stopDraining_ = true;
    if (drain_.joinable()) drain_.join();
  }

  std::thread drain_;
  std::atomic<bool> stopDraining_{false};
};

// Sends lines until the call ends, or for at most `limit`.
void SendLinesFor(std::chrono::seconds limit) {
  const auto until = Clock::now() + limit;
  while (Clock::now() < until) {
    Door().ioText = std::string(70, 'x');
    SendLine();
  }
}

enum class Moment { kAtAPrompt, kSendingToAFastCaller };

// The carrier drops while the caller's modem stays connected: the door learns of it from
// carrier detect alone, within about a second, whether it sleeps at a prompt or sends
// without ever waiting for room.
TEST_F(ModemLineOnPtyTest, ADroppedCarrierEndsTheCallWithinASecond) {
  ASSERT_TRUE(line.HasModemLines());
  for (const Moment moment : {Moment::kAtAPrompt, Moment::kSendingToAFastCaller}) {
    const bool sending = moment == Moment::kSendingToAFastCaller;
    SCOPED_TRACE(sending ? "sending" : "at a prompt");
    if (!line.IsOpen()) line.Open("COM2:2400,N,8,1,CS,DS,CD");
    playedModemLines = TIOCM_CAR | TIOCM_DSR;
    if (sending && !drain_.joinable()) DrainFarSide();
    std::atomic<Clock::time_point> droppedAt{};
    std::thread drop([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      droppedAt = Clock::now();
      playedModemLines = TIOCM_DSR;
    });
    const std::optional<ExitStatus> end =
        sending ? EndStatus([] { SendLinesFor(std::chrono::seconds(5)); }) : EndStatus(AskLine);
    const auto ended = Clock::now();
    drop.join();
    EXPECT_EQ(end, ExitStatus::kCarrierLost);
    EXPECT_LT(ended - droppedAt.load(), std::chrono::milliseconds(1500));
  }
}

}  // namespace
}  // namespace tunx::testing

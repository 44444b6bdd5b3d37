#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "platform/console.h"
#include "platform/counted_keyboard.h"
#include "platform/files.h"
#include "platform/local_screen.h"
#include "platform/real_clock.h"
#include "platform/real_serial_line.h"
#include "platform/real_uart.h"
#include "platform/real_waiter.h"
#include "startup/door.h"
#include "startup/link_setup.h"
#include "startup/start_door.h"
#include "terminal/line_input.h"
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

class LineOnPtyTest : public ::testing::Test {
 protected:
  LineOnPtyTest() {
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
  RealSerialLine line{clock};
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

}  // namespace
}  // namespace tunx::testing

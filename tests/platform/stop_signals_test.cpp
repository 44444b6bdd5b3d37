/*
 * Raises real signals and checks that a stop signal makes the wake pipe readable and reaches the
 * installed handler only when ActOnStopSignal is called, once per signal. SIGPIPE and SIGXFSZ must
 * be ignored instead. The handler records into a shared vector, which the fixture clears before
 * each test.
 */
#include "platform/stop_signals.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>
#include <vector>

namespace tunx::testing {
namespace {

std::vector<int> stops;

void RecordStop(int signalNumber) { stops.push_back(signalNumber); }

bool WakePipeReadable() {
  // A timeout of 0 makes poll report the present state without waiting.
  pollfd fd{StopSignalFd(), POLLIN, 0};
  return poll(&fd, 1, 0) > 0;
}

class StopSignalsTest : public ::testing::Test {
 protected:
  StopSignalsTest() {
    stops.clear();
    EXPECT_EQ(InstallStopSignals(RecordStop), 0);
  }
  // Handlers are process-wide, so they would otherwise stay in force for later tests.
  ~StopSignalsTest() override {
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGXFSZ}) {
      std::signal(signalNumber, SIG_DFL);
    }
  }
};

TEST_F(StopSignalsTest, EachStopSignalWakesThePipeAndReachesTheHandlerOnce) {
  for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    stops.clear();
    ActOnStopSignal();
    EXPECT_TRUE(stops.empty()) << "nothing arrived yet";
    // raise returns only after the signal handler has run, so the pipe can be checked at once.
    std::raise(signalNumber);
    EXPECT_TRUE(WakePipeReadable());
    ActOnStopSignal();
    EXPECT_EQ(stops, std::vector<int>{signalNumber});
    EXPECT_FALSE(WakePipeReadable()) << "a waiter must not keep waking";
    ActOnStopSignal();
    EXPECT_EQ(stops.size(), 1u);
  }
}

// A broken pipe and the file-size limit fail the write that met them instead.
TEST_F(StopSignalsTest, ABrokenPipeAndTheFileSizeLimitAreIgnored) {
  for (int signalNumber : {SIGPIPE, SIGXFSZ}) {
    SCOPED_TRACE(signalNumber);
    struct sigaction action {};
    sigaction(signalNumber, nullptr, &action);
    EXPECT_EQ(action.sa_handler, SIG_IGN);
    std::raise(signalNumber);
    ActOnStopSignal();
    EXPECT_TRUE(stops.empty());
  }
}

}  // namespace
}  // namespace tunx::testing

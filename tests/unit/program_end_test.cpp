#include "terminal/program_end.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <utility>
#include <vector>

#include "unit/call_test.h"

namespace tunx::testing {
namespace {

using ProgramEndTest = OpenFileCallTest;

TEST_F(ProgramEndTest, ExitWithDtrAddsBitZeroAfterClosing) {
  host->uart.registers[kControlPort] = 8;
  EXPECT_EQ(EndStatus(ExitWithDtr), ExitStatus::kError);
  ExpectAllClosed();
  const std::vector<std::pair<std::uint16_t, std::uint8_t>> writes = {{kControlPort, 9}};
  EXPECT_EQ(host->uart.writes, writes);
}

TEST_F(ProgramEndTest, ExitWithDtrTouchesNoPortBeforeOneIsChosen) {
  state.modemControlPort = 0;
  EXPECT_EQ(EndStatus(ExitWithDtr), ExitStatus::kError);
  ExpectAllClosed();
  EXPECT_EQ(host->uart.reads, 0);
  EXPECT_TRUE(host->uart.writes.empty());
}

TEST_F(ProgramEndTest, ExitWithDtrRaisesDtrInALocalCallToo) {
  MakeLocal();
  EXPECT_EQ(EndStatus(ExitWithDtr), ExitStatus::kError);
  const std::vector<std::pair<std::uint16_t, std::uint8_t>> writes = {{kControlPort, 1}};
  EXPECT_EQ(host->uart.writes, writes);
}

struct EndCase {
  ExitStatus status;
  bool lowersDtr;
};

TEST_F(ProgramEndTest, EndProgramLowersDtrOnlyWhereTheCallerIsLoggedOff) {
  const EndCase cases[] = {
      {ExitStatus::kInactivity, true},
      {ExitStatus::kTimeLimit, true},
      {ExitStatus::kError, true},
      {ExitStatus::kStopped, false},
      {ExitStatus::kCarrierLost, false},
  };
  for (const EndCase& c : cases) {
    const int status = static_cast<int>(c.status);
    host->uart.writes.clear();
    host->uart.registers[kControlPort] = 0x0B;
    host->line.Open("COM2: 2400,N,8,1,CS,DS,CD");
    EXPECT_EQ(EndStatus([&] { EndProgram(c.status); }), c.status) << status;
    ExpectAllClosed();
    EXPECT_EQ(Sent(), "") << status;
    using Write = std::pair<std::uint16_t, std::uint8_t>;
    const std::vector<Write> lowered = {{kControlPort, 0x0A}};
    EXPECT_EQ(host->uart.writes, c.lowersDtr ? lowered : std::vector<Write>{}) << status;
  }
}

TEST_F(ProgramEndTest, EndProgramTouchesNoPortWithoutAnOpenLine) {
  for (bool local : {false, true}) {
    state.localMode = local;
    host->line.Close();
    EXPECT_EQ(EndStatus([] { EndProgram(ExitStatus::kTimeLimit); }), ExitStatus::kTimeLimit);
    EXPECT_EQ(host->uart.reads, 0) << local;
    EXPECT_TRUE(host->uart.writes.empty()) << local;
  }
}

TEST_F(ProgramEndTest, AHangUpSignalEndsAsALostCarrierAndOthersAsStopped) {
  state.snoopOn = true;
  EXPECT_EQ(EndStatus([] { StopOnSignal(SIGHUP); }), ExitStatus::kCarrierLost);
  EXPECT_EQ(Row(1), "(**CARRIER DROPPED**)") << "the note of every hang-up";
  ExpectAllClosed();
  for (int signalNumber : {SIGTERM, SIGINT}) {
    host->screen.Clear();
    host->line.Open("COM2: 2400,N,8,1,CS,DS,CD");
    EXPECT_EQ(EndStatus([=] { StopOnSignal(signalNumber); }), ExitStatus::kStopped);
    EXPECT_EQ(Row(1), "");
    ExpectAllClosed();
  }
  EXPECT_TRUE(host->uart.writes.empty());
}

TEST(ProgramEnd, ContinuingAtTheMainMenuUnwindsToIt) {
  EXPECT_THROW(ContinueAtMainMenu(), BackToMainMenu);
}

}  // namespace
}  // namespace tunx::testing

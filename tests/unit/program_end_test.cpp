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
  EXPECT_EQ(host->uart.Writes(), writes);
}

TEST_F(ProgramEndTest, ExitWithDtrTouchesNoPortBeforeOneIsChosen) {
  state.modemControlPort = 0;
  EXPECT_EQ(EndStatus(ExitWithDtr), ExitStatus::kError);
  ExpectAllClosed();
  EXPECT_EQ(host->uart.reads, 0);
  EXPECT_TRUE(host->uart.Writes().empty());
}

TEST_F(ProgramEndTest, ExitWithDtrRaisesDtrInALocalCallToo) {
  MakeLocal();
  EXPECT_EQ(EndStatus(ExitWithDtr), ExitStatus::kError);
  const std::vector<std::pair<std::uint16_t, std::uint8_t>> writes = {{kControlPort, 1}};
  EXPECT_EQ(host->uart.Writes(), writes);
}

TEST_F(ProgramEndTest, EndProgramClosesWithoutTouchingDtr) {
  EXPECT_EQ(EndStatus([] { EndProgram(ExitStatus::kInactivity); }), ExitStatus::kInactivity);
  ExpectAllClosed();
  EXPECT_EQ(host->uart.reads, 0);
  EXPECT_TRUE(host->uart.Writes().empty());
  EXPECT_EQ(Sent(), "");
}

TEST_F(ProgramEndTest, AHangUpSignalEndsAsALostCarrierAndOthersAsStopped) {
  EXPECT_EQ(EndStatus([] { StopOnSignal(SIGHUP); }), ExitStatus::kCarrierLost);
  EXPECT_EQ(EndStatus([] { StopOnSignal(SIGTERM); }), ExitStatus::kStopped);
  EXPECT_EQ(EndStatus([] { StopOnSignal(SIGINT); }), ExitStatus::kStopped);
  ExpectAllClosed();
}

TEST(ProgramEnd, ContinuingAtTheMainMenuUnwindsToIt) {
  EXPECT_THROW(ContinueAtMainMenu(), BackToMainMenu);
}

}  // namespace
}  // namespace tunx::testing

#include "terminal/carrier.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <utility>
#include <vector>

#include "unit/call_test.h"

namespace tunx::testing {
namespace {

class CarrierTest : public CallTest {
 protected:
  CarrierTest() {
    host->WriteFile("TUNX1.TXT", "A REVIEW\r\n");
    file = host->files.OpenInput("TUNX1.TXT");
  }

  // Every file and the line closed, as every end of the door leaves them.
  void ExpectAllClosed() const {
    EXPECT_FALSE(host->files.IsOpen(file));
    EXPECT_FALSE(host->line.IsOpen());
  }

  int file = 0;
};

struct StatusCase {
  std::uint8_t modemStatus;
  bool snoopOn;
  bool carrier;
};

TEST_F(CarrierTest, CarrierDetectIsBitSevenOfTheModemStatus) {
  const StatusCase cases[] = {
      {128, true, true},   {255, false, true}, {127, true, false},
      {127, false, false}, {0, true, false},
  };
  for (const StatusCase& c : cases) {
    host->screen.Clear();
    host->line.Open("COM2: 2400,N,8,1,CS,DS,CD");
    host->uart.registers[kStatusPort] = c.modemStatus;
    state.snoopOn = c.snoopOn;
    const std::optional<ExitStatus> end = EndStatus(CheckCarrier);
    const std::string label = std::to_string(c.modemStatus) + (c.snoopOn ? " snoop" : "");
    EXPECT_EQ(host->line.IsOpen(), c.carrier) << label;
    if (c.carrier) {
      EXPECT_EQ(end, std::nullopt) << label;
      continue;
    }
    EXPECT_EQ(end, ExitStatus::kCarrierLost) << label;
    EXPECT_EQ(Row(1), c.snoopOn ? "(**CARRIER DROPPED**)" : "") << label;
    EXPECT_EQ(host->screen.CursorRow(), c.snoopOn ? 2 : 1) << label;
    EXPECT_EQ(Sent(), "") << label;
    EXPECT_TRUE(host->uart.Writes().empty()) << label;
  }
}

TEST_F(CarrierTest, LostCarrierClosesEveryFile) {
  SetCarrier(false);
  EXPECT_EQ(EndStatus(CheckCarrier), ExitStatus::kCarrierLost);
  ExpectAllClosed();
}

TEST_F(CarrierTest, LocalModeTouchesNoPort) {
  MakeLocal();
  SetCarrier(false);
  EXPECT_EQ(EndStatus(CheckCarrier), std::nullopt);
  EXPECT_EQ(host->uart.reads, 0);
}

TEST_F(CarrierTest, ExitWithDtrAddsBitZeroAfterClosing) {
  host->uart.registers[kControlPort] = 8;
  EXPECT_EQ(EndStatus(ExitWithDtr), ExitStatus::kError);
  ExpectAllClosed();
  const std::vector<std::pair<std::uint16_t, std::uint8_t>> writes = {{kControlPort, 9}};
  EXPECT_EQ(host->uart.Writes(), writes);
}

TEST_F(CarrierTest, ExitWithDtrTouchesNoPortBeforeOneIsChosen) {
  state.modemControlPort = 0;
  EXPECT_EQ(EndStatus(ExitWithDtr), ExitStatus::kError);
  ExpectAllClosed();
  EXPECT_EQ(host->uart.reads, 0);
  EXPECT_TRUE(host->uart.Writes().empty());
}

TEST_F(CarrierTest, ExitWithDtrRaisesDtrInALocalCallToo) {
  MakeLocal();
  EXPECT_EQ(EndStatus(ExitWithDtr), ExitStatus::kError);
  const std::vector<std::pair<std::uint16_t, std::uint8_t>> writes = {{kControlPort, 1}};
  EXPECT_EQ(host->uart.Writes(), writes);
}

TEST_F(CarrierTest, EndProgramClosesWithoutTouchingDtr) {
  EXPECT_EQ(EndStatus([] { EndProgram(ExitStatus::kInactivity); }), ExitStatus::kInactivity);
  ExpectAllClosed();
  EXPECT_EQ(host->uart.reads, 0);
  EXPECT_TRUE(host->uart.Writes().empty());
  EXPECT_EQ(Sent(), "");
}

TEST_F(CarrierTest, AHangUpSignalEndsAsALostCarrierAndOthersAsStopped) {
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

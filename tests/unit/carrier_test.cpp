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
    EXPECT_TRUE(host->uart.writes.empty()) << label;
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
  EXPECT_EQ(host->uart.writes, writes);
}

TEST_F(CarrierTest, ExitWithDtrTouchesNoPortBeforeOneIsChosen) {
  state.modemControlPort = 0;
  EXPECT_EQ(EndStatus(ExitWithDtr), ExitStatus::kError);
  ExpectAllClosed();
  EXPECT_EQ(host->uart.reads, 0);
  EXPECT_TRUE(host->uart.writes.empty());
}

TEST_F(CarrierTest, ExitWithDtrRaisesDtrInALocalCallToo) {
  MakeLocal();
  EXPECT_EQ(EndStatus(ExitWithDtr), ExitStatus::kError);
  const std::vector<std::pair<std::uint16_t, std::uint8_t>> writes = {{kControlPort, 1}};
  EXPECT_EQ(host->uart.writes, writes);
}

struct EndCase {
  ExitStatus status;
  bool lowersDtr;
};

TEST_F(CarrierTest, EndProgramLowersDtrOnlyWhereTheCallerIsLoggedOff) {
  const EndCase cases[] = {
      {ExitStatus::kInactivity, true},
      {ExitStatus::kTimeLimit, true},
      {ExitStatus::kError, true},
      {ExitStatus::kStopped, false},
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

TEST_F(CarrierTest, EndProgramTouchesNoPortWithoutAnOpenLine) {
  for (bool local : {false, true}) {
    state.localMode = local;
    host->line.Close();
    EXPECT_EQ(EndStatus([] { EndProgram(ExitStatus::kTimeLimit); }), ExitStatus::kTimeLimit);
    EXPECT_EQ(host->uart.reads, 0) << local;
    EXPECT_TRUE(host->uart.writes.empty()) << local;
  }
}

TEST_F(CarrierTest, AHangUpSignalEndsAsALostCarrierAndOthersAsStopped) {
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

/*
 * Checks when CheckCarrier ends a call and what it leaves behind. The tests set the modem status
 * register and run the check through EndStatus, which gives no value when the call goes on.
 */
#include "terminal/carrier.h"

#include <gtest/gtest.h>

#include <string>

#include "unit/call_test.h"

namespace tunx::testing {
namespace {

using CarrierTest = OpenFileCallTest;

struct StatusCase {
  std::uint8_t modemStatus;
  bool snoopOn;
  bool carrier;
};

// 127 has every bit but the carrier's set and still counts as a lost carrier.
TEST_F(CarrierTest, CarrierDetectIsBitSevenOfTheModemStatus) {
  const StatusCase cases[] = {
      {128, true, true},   {255, false, true}, {127, true, false},
      {127, false, false}, {0, true, false},
  };
  for (const StatusCase& c : cases) {
    host->screen.Clear();
    // Opened anew for each case, since a lost carrier in the case before has closed it.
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
    // The notice is for the local screen: nothing goes to the caller, and the modem control port
    // is not written.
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
  // The carrier is gone, yet the call goes on because the status port is not even read.
  EXPECT_EQ(host->uart.reads, 0);
}

}  // namespace
}  // namespace tunx::testing

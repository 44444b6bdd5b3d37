/*
 * Checks the ways a program run ends: ExitWithDtr, EndProgram, a signal, a lost carrier and the
 * jump back to the main menu. Ends travel as exceptions; EndStatus catches one and hands back its
 * status, or nothing if the call simply returned. Each test then looks at the traces left behind:
 * open files and line, writes to the modem control port, bytes to the caller and the note on the
 * local screen. Since an end closes the line, loops open it again for each case.
 */
#include "terminal/program_end.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "unit/call_test.h"

namespace tunx::testing {
namespace {

using ProgramEndTest = OpenFileCallTest;

// Bit 0 of the modem control register is DTR. It is added to what the register holds, so 8 becomes
// 9 and the other bits survive.
TEST_F(ProgramEndTest, ExitWithDtrAddsBitZeroAfterClosing) {
  host->uart.registers[kControlPort] = 8;
  EXPECT_EQ(EndStatus(ExitWithDtr), ExitStatus::kError);
  ExpectAllClosed();
  const std::vector<std::pair<std::uint16_t, std::uint8_t>> writes = {{kControlPort, 9}};
  EXPECT_EQ(host->uart.writes, writes);
}

TEST_F(ProgramEndTest, ExitWithDtrTouchesNoPortBeforeOneIsChosen) {
  // Port 0 stands for no port chosen yet; the program still closes everything and ends with the
  // same status.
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
    // 0x0B is binary 1011. Lowering DTR clears bit 0 alone and leaves 1010, which is 0x0A.
    host->uart.registers[kControlPort] = 0x0B;
    // The line must be open for each case, because EndProgram leaves the control port alone when
    // it is closed.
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
    // With the line closed, even kTimeLimit, which otherwise lowers DTR, neither reads nor writes
    // a register.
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
    // Clears the note of the hang-up, so that an empty row 1 proves these signals write none.
    host->screen.Clear();
    host->line.Open("COM2: 2400,N,8,1,CS,DS,CD");
    EXPECT_EQ(EndStatus([=] { StopOnSignal(signalNumber); }), ExitStatus::kStopped);
    EXPECT_EQ(Row(1), "");
    ExpectAllClosed();
  }
  // Covers all three signals: neither kCarrierLost nor kStopped lowers DTR.
  EXPECT_TRUE(host->uart.writes.empty());
}

TEST(ProgramEnd, ContinuingAtTheMainMenuUnwindsToIt) {
  EXPECT_THROW(ContinueAtMainMenu(), BackToMainMenu);
}

using CarrierTest = OpenFileCallTest;

struct StatusCase {
  std::uint8_t modemStatus;
  bool snoopOn;
  bool carrier;
};

TEST_F(CarrierTest, CarrierDetectIsBitSevenOfTheModemStatus) {
  // 128 has bit 7 alone and 127 has every bit but that one, so the pair proves that no other bit
  // counts.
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
      // With a carrier, CheckCarrier returns normally and the line stays open; the checks below
      // apply to a hang-up only.
      continue;
    }
    EXPECT_EQ(end, ExitStatus::kCarrierLost) << label;
    EXPECT_EQ(Row(1), c.snoopOn ? "(**CARRIER DROPPED**)" : "") << label;
    // The note ends its line, which moves the cursor to row 2. Without snoop nothing is written
    // and it stays in row 1.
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
  // The carrier is down here, yet the check passes, because a local call never gets as far as
  // reading the status port.
  EXPECT_EQ(host->uart.reads, 0);
}

}  // namespace
}  // namespace tunx::testing

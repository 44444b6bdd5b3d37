/*
 * Checks that reads and writes of a UART's modem registers are answered from a serial line, with a
 * pseudo-terminal as the device. In and Out go through the RealUart to the RealSerialLine it was
 * built on: an open line answers from what it last saw, a closed one has its device opened for a
 * moment. PlayedModemLines stands in for modem lines through static state, so its object is made
 * before the line opens.
 */
#include "platform/line/real_uart.h"

#include <sys/ioctl.h>
#include <termios.h>

#include <cstdint>
#include <optional>

#include "line_test_support.h"

namespace tunx::testing {
namespace {

using ::testing::IsEmpty;

class RealUartTest : public ::testing::Test {
 protected:
  RealUartTest() { uart.Attach("COM1"); }

  // Declaration order matters: the line takes the clock and the uart takes the line, and all exist
  // before the constructor body attaches COM1.
  PtyPair pty;
  ErrorRecord errors;
  RealClock clock;
  RealSerialLine line{clock};
  RealUart uart{line};
};

TEST_F(RealUartTest, ShowsCarrierWhileThePtyIsUpAndLosesItWithTheFarSide) {
  // Both status addresses answer for the one attached line.
  for (std::uint16_t status : {kFirstModemStatus, kOtherModemStatus}) {
    SCOPED_TRACE(status);
    EXPECT_EQ(uart.In(status), kCarrierDetectBit) << "before the line is opened";
  }
  line.Open("COM1: 2400,N,8,1");
  EXPECT_EQ(uart.In(kFirstModemStatus), kCarrierDetectBit);
  pty.CloseMaster();
  // This read must come before the status check, because reading is how the open line learns of
  // the hang-up.
  EXPECT_FALSE(line.CharWaiting()) << "the line's next read finds the end";
  EXPECT_EQ(uart.In(kFirstModemStatus), 0);
  EXPECT_TRUE(line.HungUp());
  line.Close();
  EXPECT_EQ(uart.In(kFirstModemStatus), 0) << "a line whose far side is gone cannot be opened";
  EXPECT_THAT(errors.Codes(), IsEmpty());
}

TEST_F(RealUartTest, AnswersNothingForAPortThatLeadsNowhereOrAnotherRegister) {
  EXPECT_EQ(uart.In(0x3F8), 0);
  EXPECT_EQ(uart.In(0x3FB), 0);
  uart.Attach("COM0");
  EXPECT_EQ(uart.In(kFirstModemStatus), 0);
  EXPECT_EQ(uart.In(kFirstModemControl), 0);
}

TEST_F(RealUartTest, ModemControlWritesLeaveALineWithoutModemLinesWorking) {
  line.Open("COM1: 2400,N,8,1");
  uart.Out(kFirstModemControl, 0x09);
  EXPECT_EQ(uart.In(kFirstModemControl), 0) << "a pty has no DTR or RTS to report";
  line.Close();
  uart.Out(kOtherModemControl, kDtrBit);  // raised after closing, as the door does
  // Had this byte gone out, the far side's first four bytes below would begin with 'A' instead of
  // being "fine".
  uart.Out(0x3F8, 0x41);

  line.Open("COM1: 2400,N,8,1");
  pty.SendFromFarSide("ok");
  ASSERT_TRUE(pty.AwaitDoorSide(1000));
  EXPECT_EQ(line.ReadChar(), 'o');
  line.Write("fine");
  line.Flush();
  EXPECT_EQ(pty.ReadAtFarSide(4, 1000), "fine") << "the line still works";
  EXPECT_EQ(uart.In(kFirstModemStatus), kCarrierDetectBit);
  EXPECT_THAT(errors.Codes(), IsEmpty());
}

// The mode belongs to the device, not to a descriptor, so the test's own slave end shows what the
// door left after closing.
bool HangsUpOnClose(const PtyPair& pty) {
  termios mode{};
  tcgetattr(pty.Slave(), &mode);
  return (mode.c_cflag & HUPCL) != 0;
}

void SetHangUpOnClose(const PtyPair& pty, bool on) {
  termios mode{};
  tcgetattr(pty.Slave(), &mode);
  mode.c_cflag = on ? mode.c_cflag | HUPCL : mode.c_cflag & ~HUPCL;
  tcsetattr(pty.Slave(), TCSANOW, &mode);
}

struct MomentaryOpenCase {
  const char* name;
  bool hupclBefore;
  std::optional<std::uint8_t> control;  // nothing: a look at the modem status
  bool hupclAfter;
};

// The sysop's carrier test and the DTR of the ends open a closed device for a moment: it
// is closed as found, but for the HUPCL whose close would drop the DTR just raised.
TEST_F(RealUartTest, AMomentaryOpenLeavesTheDeviceAsFoundButForTheDtrItRaises) {
  const MomentaryOpenCase cases[] = {
      {"look, HUPCL on", true, std::nullopt, true},
      {"look, HUPCL off", false, std::nullopt, false},
      {"raise DTR", true, kDtrBit, false},
      {"lower DTR", true, 0, true},
      {"lower DTR, HUPCL off", false, 0, false},
  };
  for (const MomentaryOpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetHangUpOnClose(pty, c.hupclBefore);
    // Tests for presence, not for a nonzero value: a control of 0 is the write that lowers DTR.
    if (c.control) {
      uart.Out(kFirstModemControl, *c.control);
    } else {
      uart.In(kFirstModemStatus);
    }
    EXPECT_EQ(HangsUpOnClose(pty), c.hupclAfter);
  }
}

// Closing leaves a caller on a line with modem lines with DTR up, HUPCL held off; an end
// that lowers DTR afterwards keeps no caller, and gives the device its HUPCL back.
TEST(RealUartWithModemLines, LoweringDtrGivesBackTheHupclTheCloseHeldOff) {
  const PtyPair pty;
  const ErrorRecord errors;
  RealClock clock;
  const PlayedModemLines played(TIOCM_CAR | TIOCM_DSR);
  RealSerialLine line{clock, PlayedModemLines::Read};
  RealUart uart{line};
  uart.Attach("COM1");
  for (bool lower : {false, true}) {
    SCOPED_TRACE(lower ? "DTR lowered" : "DTR raised");
    // Set afresh each round, since the raised round ends with HUPCL off. From on, the close turns
    // it off; raising DTR leaves it off, lowering turns it on again.
    SetHangUpOnClose(pty, true);
    line.Open("COM1: 2400,N,8,1");
    ASSERT_TRUE(line.HasModemLines());
    line.Close();
    EXPECT_FALSE(HangsUpOnClose(pty)) << "closing must not drop DTR under the caller";
    uart.Out(kFirstModemControl, lower ? 0 : kDtrBit);
    EXPECT_EQ(HangsUpOnClose(pty), lower);
  }
  EXPECT_THAT(errors.Codes(), IsEmpty());
}

TEST(RealUartWithModemLines, AnswersFromTheLinesTheLineLastSawWithoutAskingPerRead) {
  const PtyPair pty;
  const ErrorRecord errors;
  RealClock clock;
  const PlayedModemLines played(TIOCM_CAR | TIOCM_DSR | TIOCM_CTS);
  RealSerialLine line{clock, PlayedModemLines::Read};
  RealUart uart{line};
  uart.Attach("COM1");
  line.Open("COM1: 2400,N,8,1");
  ASSERT_TRUE(line.HasModemLines());
  // Counted after the open, so that reads made while opening do not matter.
  const int readsAtOpen = PlayedModemLines::reads;
  for (int output = 0; output < 100; ++output) {
    line.Write("x");
    // 0xB0 is carrier 0x80, DSR 0x20 and CTS 0x10, the three lines played above.
    EXPECT_EQ(uart.In(kFirstModemStatus), 0xB0);
  }
  EXPECT_EQ(PlayedModemLines::reads, readsAtOpen) << "no question to the system per output";

  PlayedModemLines::lines = TIOCM_DSR | TIOCM_CTS;
  line.AfterWait(0, 0);  // a wait of the door's
  // DSR and CTS are still up, yet the answer is 0 and not 0x30: without carrier the whole status
  // reads as nothing.
  EXPECT_EQ(uart.In(kFirstModemStatus), 0) << "the carrier has dropped";
  EXPECT_TRUE(line.HungUp());
  EXPECT_THAT(errors.Codes(), IsEmpty());
}

}  // namespace
}  // namespace tunx::testing

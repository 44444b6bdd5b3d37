#include "platform/real_uart.h"

#include <sys/ioctl.h>
#include <termios.h>


#include "line_test_support.h"

namespace tunx::testing {
namespace {

using ::testing::IsEmpty;

class RealUartTest : public ::testing::Test {
 protected:
  RealUartTest() { uart.Attach("COM1"); }

  PtyPair pty;
  ErrorRecord errors;
  RealClock clock;
  RealSerialLine line{clock};
  RealUart uart{line};
};

TEST_F(RealUartTest, ShowsCarrierWhileThePtyIsUpAndLosesItWithTheFarSide) {
  for (std::uint16_t status : {kFirstModemStatus, kOtherModemStatus}) {
    SCOPED_TRACE(status);
    EXPECT_EQ(uart.In(status), kCarrierDetectBit) << "before the line is opened";
  }
  line.Open("COM1: 2400,N,8,1");
  EXPECT_EQ(uart.In(kFirstModemStatus), kCarrierDetectBit);
  pty.CloseMaster();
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

TEST_F(RealUartTest, ALookAtAClosedLineLeavesItKeepingDtrOnClose) {
  termios mode{};
  tcgetattr(pty.Slave(), &mode);
  mode.c_cflag |= HUPCL;
  tcsetattr(pty.Slave(), TCSANOW, &mode);
  uart.In(kFirstModemStatus);
  tcgetattr(pty.Slave(), &mode);
  EXPECT_EQ(mode.c_cflag & HUPCL, 0u);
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
  const int readsAtOpen = PlayedModemLines::reads;
  for (int output = 0; output < 100; ++output) {
    line.Write("x");
    EXPECT_EQ(uart.In(kFirstModemStatus), 0xB0);
  }
  EXPECT_EQ(PlayedModemLines::reads, readsAtOpen) << "no question to the system per output";

  PlayedModemLines::lines = TIOCM_DSR | TIOCM_CTS;
  line.AfterWait(0, 0);  // a wait of the door's
  EXPECT_EQ(uart.In(kFirstModemStatus), 0) << "the carrier has dropped";
  EXPECT_TRUE(line.HungUp());
  EXPECT_THAT(errors.Codes(), IsEmpty());
}

}  // namespace
}  // namespace tunx::testing

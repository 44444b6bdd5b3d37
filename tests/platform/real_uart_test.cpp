#include "platform/real_uart.h"

#include <termios.h>

#include <utility>
#include <vector>

#include "line_test_support.h"

namespace tunx::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::uint8_t kCarrier = 0x80;

class RealUartTest : public ::testing::Test {
 protected:
  RealUartTest() { uart.Attach("COM1"); }

  PtyPair pty;
  ErrorRecord errors;
  RealSerialLine line;
  RealUart uart{line};
};

TEST_F(RealUartTest, ShowsCarrierWhileThePtyIsUpAndLosesItWithTheFarSide) {
  for (std::uint16_t status : {0x3FE, 0x2FE}) {
    SCOPED_TRACE(status);
    EXPECT_EQ(uart.In(status), kCarrier) << "before the line is opened";
  }
  line.Open("COM1: 2400,N,8,1");
  EXPECT_EQ(uart.In(0x3FE), kCarrier);
  pty.CloseMaster();
  EXPECT_EQ(uart.In(0x3FE), 0) << "seen at once, before any read";
  EXPECT_TRUE(line.HungUp());
  line.Close();
  EXPECT_EQ(uart.In(0x3FE), 0) << "a line whose far side is gone cannot be opened";
  EXPECT_THAT(errors.Codes(), IsEmpty());
}

TEST_F(RealUartTest, AnswersNothingForAPortThatLeadsNowhereOrAnotherRegister) {
  EXPECT_EQ(uart.In(0x3F8), 0);
  EXPECT_EQ(uart.In(0x3FB), 0);
  uart.Attach("COM0");
  EXPECT_EQ(uart.In(0x3FE), 0);
  EXPECT_EQ(uart.In(0x3FC), 0);
}

TEST_F(RealUartTest, RecordsModemControlWritesThatAPtyIgnores) {
  line.Open("COM1: 2400,N,8,1");
  uart.Out(0x3FC, 0x09);
  EXPECT_EQ(uart.In(0x3FC), 0) << "a pty has no DTR or RTS to report";
  line.Close();
  uart.Out(0x2FC, 0x01);  // raised after closing, as the door does
  uart.Out(0x3F8, 0x41);
  EXPECT_THAT(uart.Writes(), ElementsAre(std::pair<std::uint16_t, std::uint8_t>{0x3FC, 0x09},
                                         std::pair<std::uint16_t, std::uint8_t>{0x2FC, 0x01},
                                         std::pair<std::uint16_t, std::uint8_t>{0x3F8, 0x41}));

  line.Open("COM1: 2400,N,8,1");
  pty.SendFromFarSide("ok");
  ASSERT_TRUE(pty.AwaitDoorSide(1000));
  EXPECT_EQ(line.ReadChar(), 'o');
  line.Write("fine");
  line.Flush();
  EXPECT_EQ(pty.ReadAtFarSide(4, 1000), "fine") << "the line still works";
  EXPECT_EQ(uart.In(0x3FE), kCarrier);
  EXPECT_THAT(errors.Codes(), IsEmpty());
}

TEST_F(RealUartTest, ALookAtAClosedLineLeavesItKeepingDtrOnClose) {
  termios mode{};
  tcgetattr(pty.Slave(), &mode);
  mode.c_cflag |= HUPCL;
  tcsetattr(pty.Slave(), TCSANOW, &mode);
  uart.In(0x3FE);
  tcgetattr(pty.Slave(), &mode);
  EXPECT_EQ(mode.c_cflag & HUPCL, 0u);
}

}  // namespace
}  // namespace tunx::testing

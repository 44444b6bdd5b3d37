/*
 * Runs the serial line over the process's own standard input and output, redirected to pipes or a
 * pseudo-terminal. One side plays the caller by writing to and reading from the far ends, while
 * the line and the uart's carrier bit are watched from the door's side. Because standard output is
 * redirected during a test, most results are stored first, the descriptors restored, and only then
 * checked, so that failure messages reach the real output. The order of reads matters too: the
 * carrier may fall only after the caller's last byte has been taken.
 */
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "line_test_support.h"
#include "platform/error_report.h"
#include "platform/line/real_serial_line.h"
#include "platform/line/real_uart.h"

namespace tunx::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::uint16_t kModemStatus = kFirstModemStatus;

// The caller on the door's standard input and output, here two pipes.
class StdioLineTest : public ::testing::Test {
 protected:
  // Makes a single read, which blocks until something arrives and may return fewer bytes than
  // asked for. A failed read or the end of the pipe gives an empty string.
  std::string ReadCallerSide(std::size_t count) {
    std::string bytes(count, '\0');
    const ssize_t got = read(fromDoor.ReadEnd(), bytes.data(), count);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
  }
  // F_GETFD changes nothing and fails only when the descriptor is not open.
  static bool StillOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }
  bool Carrier() { return (uart.In(kModemStatus) & kCarrierDetectBit) != 0; }

  ErrorRecord errors;
  // The pipes come before the redirects that use their ends, and so also outlive them.
  Pipe toDoor;
  Pipe fromDoor;
  Redirect input{STDIN_FILENO, toDoor.ReadEnd()};
  Redirect output{STDOUT_FILENO, fromDoor.WriteEnd()};
  RealClock clock;
  RealSerialLine line{clock};
  RealUart uart{line};
};

TEST_F(StdioLineTest, CarriesTheCallerAndSeesTheEndOfInputAsAHangUp) {
  const EnvironmentVariable com2("TUNX_COM2", "stdio");
  uart.Attach("COM2");
  const bool upBeforeOpen = Carrier();
  line.Open("COM2: 2400,N,8,1,CS,DS,CD");
  const bool onStdio = line.OnStdio();
  line.Write("HELLO\r\n");
  line.Flush();
  const std::string arrived = ReadCallerSide(7);
  ASSERT_EQ(write(toDoor.WriteEnd(), "20", 2), 2);
  const bool waiting = line.CharWaiting();
  const char first = line.ReadChar();
  // '0' is still in the pipe when its writing end closes, so the carrier must hold until that byte
  // is read.
  toDoor.CloseWriteEnd();
  const bool upWithInputLeft = Carrier();
  const char second = line.ReadChar();
  const bool waitingAfterEnd = line.CharWaiting();
  const bool upAfterEnd = Carrier();
  line.Close();
  // Has to be asked before the restores, which put other files back on these descriptors and would
  // hide a close.
  const bool fdsKept = StillOpen(STDIN_FILENO) && StillOpen(STDOUT_FILENO);
  output.Restore();
  input.Restore();

  EXPECT_TRUE(upBeforeOpen);
  EXPECT_TRUE(onStdio);
  EXPECT_EQ(arrived, "HELLO\r\n");
  EXPECT_TRUE(waiting);
  EXPECT_EQ(first, '2');
  EXPECT_TRUE(upWithInputLeft) << "what the caller sent before leaving is still read";
  EXPECT_EQ(second, '0');
  EXPECT_FALSE(waitingAfterEnd);
  EXPECT_FALSE(upAfterEnd) << "the end of input is a lost carrier";
  EXPECT_TRUE(fdsKept) << "standard input and output are never closed";
  EXPECT_THAT(errors.Codes(), IsEmpty());
}

// Before the line is opened, the carrier check looks at standard input itself: what a
// caller sent before leaving still counts as their carrier, and once it has been read they
// are gone.
TEST_F(StdioLineTest, BeforeTheLineIsOpenBytesLeftByAGoneCallerStillShowCarrier) {
  const EnvironmentVariable com2("TUNX_COM2", "stdio");
  uart.Attach("COM2");
  ASSERT_EQ(write(toDoor.WriteEnd(), "20", 2), 2);
  // Closing the writing end leaves "20" readable in the pipe; the end of input shows only after
  // both bytes are gone.
  toDoor.CloseWriteEnd();
  const bool upWithInputLeft = Carrier();
  char left[2];
  // Reads standard input directly, as the line was never opened, and so empties the pipe between
  // the two carrier checks.
  const ssize_t taken = read(STDIN_FILENO, left, sizeof left);
  const bool upAfterEnd = Carrier();
  output.Restore();
  input.Restore();

  EXPECT_EQ(taken, 2);
  EXPECT_TRUE(upWithInputLeft);
  EXPECT_FALSE(upAfterEnd);
  EXPECT_THAT(errors.Codes(), IsEmpty());
}

TEST_F(StdioLineTest, ACallerGoneFromTheOutputPipeDropsTheBytesWithoutKillingTheDoor) {
  line.Open("STDIO: 2400,N,8,1");
  // With no reader left, a write to the pipe fails with EPIPE and raises SIGPIPE, whose default
  // action would end the test program.
  fromDoor.CloseReadEnd();
  line.Write("NOBODY READS THIS");
  line.Flush();
  const bool hungUp = line.HungUp();
  const bool up = Carrier();
  line.Close();
  output.Restore();
  input.Restore();

  EXPECT_TRUE(hungUp);
  EXPECT_FALSE(up);
  // Exactly one error is expected from the whole sequence, so neither the hang-up and carrier
  // checks nor Close may report another.
  EXPECT_THAT(errors.Codes(), ElementsAre(ErrorCode::kDeviceIoError));
}

TEST(StdioTerminalLine, IsRawWhileOpenAndGivenBackOnClose) {
  const PtyPair pty;
  const ErrorRecord errors;
  Redirect input{STDIN_FILENO, pty.Slave()};
  RealClock clock;
  RealSerialLine line{clock};
  const auto cooked = [&] {
    termios mode{};
    tcgetattr(pty.Slave(), &mode);
    // All three flags must be set to count as cooked: line editing, echo and signal keys. The mode
    // is read through the slave, so it shows what the line did to the terminal itself.
    return (mode.c_lflag & (ICANON | ECHO | ISIG)) == (ICANON | ECHO | ISIG);
  };
  const bool cookedBefore = cooked();
  line.Open("STDIO: 2400,N,8,1");
  const bool cookedWhileOpen = cooked();
  line.Close();
  const bool cookedAfter = cooked();
  input.Restore();

  EXPECT_TRUE(cookedBefore);
  EXPECT_FALSE(cookedWhileOpen);
  EXPECT_TRUE(cookedAfter);
  EXPECT_THAT(errors.Codes(), IsEmpty());
}

// A terminal on both standard input and output is carried through one descriptor when
// input may also be written; a read-only input leaves the writing to standard output.
TEST(StdioTerminalLine, UsesOneDescriptorOnlyWhereInputMayBeWritten) {
  // `inputMode` is how standard input is opened; `oneDescriptor` is whether the line should then
  // read and write through the same one.
  struct Case {
    const char* what;
    int inputMode;
    bool oneDescriptor;
  };
  for (const Case& c : {Case{"opened for both", O_RDWR, true},
                        Case{"input opened read-only", O_RDONLY, false}}) {
    SCOPED_TRACE(c.what);
    const PtyPair pty;
    const ErrorRecord errors;
    // O_NOCTTY keeps the pseudo-terminal from becoming the test program's controlling terminal.
    const support::UniqueFd in(open(pty.SlavePath().c_str(), c.inputMode | O_NOCTTY));
    ASSERT_GE(in.Get(), 0);
    Redirect input{STDIN_FILENO, in.Get()};
    Redirect output{STDOUT_FILENO, pty.Slave()};
    RealClock clock;
    RealSerialLine line{clock};
    line.Open("STDIO: 2400,N,8,1");
    const bool one = line.WriteFd() == line.ReadFd();
    line.Write("HELLO");
    line.Flush();
    // The exchange runs in both cases, since the choice of descriptor must not change what either
    // side receives.
    const std::string arrived = pty.ReadAtFarSide(5, 2000);
    pty.SendFromFarSide("k");
    const bool keyArrived = pty.AwaitDoorSide(2000);
    const char key = line.ReadChar();
    line.Close();
    output.Restore();
    input.Restore();

    EXPECT_EQ(one, c.oneDescriptor);
    EXPECT_EQ(arrived, "HELLO");
    EXPECT_TRUE(keyArrived);
    EXPECT_EQ(key, 'k');
    EXPECT_THAT(errors.Codes(), IsEmpty());
  }
}

}  // namespace
}  // namespace tunx::testing

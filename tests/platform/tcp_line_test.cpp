/*
 * Opens the serial line as a TCP connection to a listener on the loopback address, which plays the
 * BBS. The address comes from an environment variable that maps a COM port to `tcp:HOST:PORT`, so
 * each test sets it before attaching the uart or opening the line. The tests follow a call from
 * the carrier check through bytes both ways to a hang-up from either end, then cover the telnet
 * switch and addresses that cannot be opened.
 */
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "line_test_support.h"
#include "platform/error_report.h"
#include "platform/real_clock.h"
#include "platform/line/real_serial_line.h"
#include "platform/line/real_uart.h"
#include "support/loopback_listener.h"
#include "support/unique_fd.h"

namespace tunx::testing {
namespace {

using ::testing::IsEmpty;
using support::LoopbackListener;
using support::UniqueFd;
using namespace std::string_literals;
using Millis = std::chrono::milliseconds;

constexpr std::uint8_t kCarrier = 0x80;
constexpr std::uint16_t kModemStatus = 0x3FE;

// One way of writing the host, with the address family the listener must use to be reached by it.
struct AddressCase {
  const char* name;
  int family;
  const char* host;
};

class TcpLine : public ::testing::TestWithParam<AddressCase> {
 protected:
  ErrorRecord errors;
  RealClock clock;
  RealSerialLine line{clock};
};

// Plain bytes both ways; the BBS closing its end is the caller's hang-up; the door's close
// ends the connection.
TEST_P(TcpLine, CarriesTheCallsBytesAsTheyAreUntilTheBbsHangsUp) {
  LoopbackListener bbs(GetParam().family);
  // A machine may lack a loopback address of one family, IPv6 above all, which says nothing about
  // the line.
  if (!bbs.Listening()) GTEST_SKIP() << "no loopback address of this family";
  const EnvironmentVariable com1("TUNX_COM1",
                                 "tcp:"s + GetParam().host + ":" + std::to_string(bbs.Port()));
  RealUart uart{line};
  uart.Attach("COM1");
  EXPECT_EQ(uart.In(kModemStatus), kCarrier) << "the BBS offers its caller before the open";
  // A wait of 0 finds only a connection already queued, so this shows that the carrier was read
  // without making one.
  EXPECT_FALSE(UniqueFd(bbs.Accept(Millis(0))).IsOpen()) << "the look at the carrier connected";

  line.Open("COM1: 38400,N,8,1,CS,DS,CD");
  ASSERT_TRUE(line.IsOpen());
  UniqueFd connection(bbs.Accept(Millis(2000)));
  const int far = connection.Get();
  ASSERT_GE(far, 0);
  // The form feed and byte 255 must pass unchanged: 13 bytes go in and the same 13 come out, with
  // no 255 doubled.
  line.Write("\fpage \xFF end\r\n");
  line.Flush();
  EXPECT_EQ(ReadFrom(far, 13, 2000), "\fpage \xFF end\r\n");
  // The literal is split because a hex escape takes every hex digit after it, and "\x7f20" would
  // run into the "20". The five bytes are 255, 127, '2', '0' and a carriage return.
  ASSERT_EQ(write(far, "\xFF\x7f" "20\r", 5), 5);
  ASSERT_TRUE(AwaitReadable(line.ReadFd(), 2000));
  std::string taken;
  while (line.CharWaiting()) taken += line.ReadChar();
  EXPECT_EQ(taken, "\xFF\x7f" "20\r");
  EXPECT_EQ(uart.In(kModemStatus), kCarrier);

  connection.Close();
  // The end of a stream also counts as readable, so this returns although no byte is coming.
  ASSERT_TRUE(AwaitReadable(line.ReadFd(), 2000));
  EXPECT_FALSE(line.CharWaiting());
  EXPECT_TRUE(line.HungUp());
  EXPECT_EQ(uart.In(kModemStatus), 0);
  line.Close();
  EXPECT_THAT(errors.Codes(), IsEmpty());
}

TEST_P(TcpLine, ClosingEndsTheConnection) {
  LoopbackListener bbs(GetParam().family);
  if (!bbs.Listening()) GTEST_SKIP() << "no loopback address of this family";
  const EnvironmentVariable com1("TUNX_COM1",
                                 "tcp:"s + GetParam().host + ":" + std::to_string(bbs.Port()));
  line.Open("COM1: 38400,N,8,1,CS,DS,CD");
  ASSERT_TRUE(line.IsOpen());
  const UniqueFd connection(bbs.Accept(Millis(2000)));
  const int far = connection.Get();
  ASSERT_GE(far, 0);
  line.Write("Returning to Night Owl BBS\r\n");
  // There is no Flush before it, so Close itself must deliver the queued text before it ends the
  // connection.
  line.Close();
  // Asks for 64 bytes where the text has 28, which leaves room for any stray extra bytes to show
  // up.
  EXPECT_EQ(ReadFrom(far, 64, 2000), "Returning to Night Owl BBS\r\n");
  char byte = 0;
  // A read of 0 is the end of the stream, which comes only once the door's side has finished
  // sending.
  EXPECT_EQ(read(far, &byte, 1), 0) << "the door's end is still open";
}

// The unbracketed IPv6 case yields text such as "tcp:::1:2323", where only the last colon
// separates the port from the host.
INSTANTIATE_TEST_SUITE_P(Addresses, TcpLine,
                         ::testing::Values(AddressCase{"Ipv4", AF_INET, "127.0.0.1"},
                                           AddressCase{"Ipv6", AF_INET6, "[::1]"},
                                           AddressCase{"Ipv6Unbracketed", AF_INET6, "::1"},
                                           AddressCase{"LocalhostOnIpv4", AF_INET, "localhost"}),
                         [](const auto& info) { return std::string(info.param.name); });

// With the switch on, the door speaks telnet to the port as to the caller's own connection.
TEST(TcpLineTelnet, SpeaksTelnetOnlyWithTheSwitch) {
  const EnvironmentVariable telnet("TUNX_TELNET", "1");
  ErrorRecord errors;
  LoopbackListener bbs(AF_INET);
  const EnvironmentVariable com2("TUNX_COM2", "tcp:127.0.0.1:" + std::to_string(bbs.Port()));
  RealClock clock;
  RealSerialLine line{clock};
  line.Open("COM2: 38400,N,8,1,CS,DS,CD");
  ASSERT_TRUE(line.IsOpen());
  const UniqueFd connection(bbs.Accept(Millis(2000)));
  const int far = connection.Get();
  ASSERT_GE(far, 0);
  line.Write("\xFF");
  line.Flush();
  // The 17 bytes are five telnet requests of three bytes each, then the one written byte 255 sent
  // twice.
  EXPECT_EQ(ReadFrom(far, 17, 2000),
            "\xFF\xFB\x01\xFF\xFB\x03\xFF\xFD\x03\xFF\xFB\x00\xFF\xFD\x00\xFF\xFF"s);
  line.Close();
}

struct RefusalCase {
  const char* name;
  std::string value;  // of TUNX_COM1; "PORT" stands for a port that refuses
  int code;
  std::string cause;
};

// A port that cannot be connected to is a device that cannot be opened, with its cause.
TEST(TcpLineRefusal, IsAnOpenThatFailsWithItsCause) {
  LoopbackListener closed(AF_INET);
  const std::string port = std::to_string(closed.Port());
  // The port was free to listen on a moment ago and is now closed, so a connection to it is
  // refused at once.
  closed.Stop();
  // Ports 0 and 65536 are the values just outside the accepted range of 1 to 65535. In "tcp::2323"
  // the port is valid and the host is empty.
  const RefusalCase cases[] = {
      {"nothing listens", "tcp:127.0.0.1:" + port, ErrorCode::kDeviceFault,
       "tcp:127.0.0.1:" + port + ": connection refused, nothing listens there"},
      {"no port", "tcp:localhost", ErrorCode::kBadFileNameOrNumber,
       "tcp:localhost: not HOST:PORT with a port from 1 to 65535"},
      {"port 0", "tcp:localhost:0", ErrorCode::kBadFileNameOrNumber,
       "tcp:localhost:0: not HOST:PORT with a port from 1 to 65535"},
      {"port too high", "tcp:localhost:65536", ErrorCode::kBadFileNameOrNumber,
       "tcp:localhost:65536: not HOST:PORT with a port from 1 to 65535"},
      {"port no number", "tcp:localhost:telnet", ErrorCode::kBadFileNameOrNumber,
       "tcp:localhost:telnet: not HOST:PORT with a port from 1 to 65535"},
      {"no host", "tcp::2323", ErrorCode::kBadFileNameOrNumber,
       "tcp::2323: not HOST:PORT with a port from 1 to 65535"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    const EnvironmentVariable com1("TUNX_COM1", c.value);
    // A new record for each case, so the check below sees this open's error alone and would catch
    // a second one.
    ErrorRecord errors;
    RealClock clock;
    RealSerialLine line{clock};
    line.Open("COM1: 38400,N,8,1,CS,DS,CD");
    EXPECT_FALSE(line.IsOpen());
    EXPECT_EQ(errors.Codes(), std::vector<int>{c.code});
    // The cause begins with the variable's whole value, so the message shows which setting was
    // wrong.
    EXPECT_EQ(line.OpenFailure(), c.cause);
  }
}

}  // namespace
}  // namespace tunx::testing

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <thread>

#include "line_test_support.h"
#include "platform/console/console.h"
#include "platform/console/counted_keyboard.h"
#include "platform/error_report.h"
#include "platform/line/port_names.h"
#include "platform/real_clock.h"
#include "platform/line/real_serial_line.h"
#include "platform/line/real_uart.h"
#include "platform/real_waiter.h"

namespace tunx::testing {
namespace {

using ::testing::IsEmpty;
using namespace std::string_literals;

const std::string kOpening = "\xFF\xFB\x01\xFF\xFB\x03\xFF\xFD\x03\xFF\xFB\x00\xFF\xFD\x00"s;

void WriteTo(int fd, const std::string& bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// A connected pair of stream sockets: the door's end, as a BBS hands it over, and the
// caller's.
struct SocketPair {
  SocketPair() {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
      door = fds[0];
      caller = fds[1];
    }
  }
  ~SocketPair() {
    for (int fd : {door, caller}) {
      if (fd >= 0) close(fd);
    }
  }
  void CloseCaller() {
    close(caller);
    caller = -1;
  }
  std::string PortText() const { return SocketPortName(door) + ": 38400,N,8,1,CS,DS,CD"; }
  int door = -1;
  int caller = -1;
};

// A BBS's socket with the caller's own telnet connection: the sysop has switched telnet on.
class SocketLineTest : public ::testing::Test {
 protected:
  // Opens the line on the door's end; the caller reads the door's telnet requests.
  void OpenLine() {
    line.Open(sockets.PortText());
    ASSERT_TRUE(line.IsOpen());
    line.Flush();
    ASSERT_EQ(ReadFrom(sockets.caller, kOpening.size(), 2000), kOpening);
  }
  // Everything the door takes from what has arrived.
  std::string Taken() {
    std::string taken;
    while (line.CharWaiting()) taken += line.ReadChar();
    return taken;
  }

  const EnvironmentVariable telnet{"TUNX_TELNET", "1"};
  ErrorRecord errors;
  SocketPair sockets;
  RealClock clock;
  RealSerialLine line{clock};
};

// Without the switch the socket carries the caller's bytes as they are: the BBS has taken
// the telnet protocol out of them already.
TEST(SocketLine, IsAPlainByteStreamUnlessTelnetIsSwitchedOn) {
  for (const char* value : {"", "0"}) {
    SCOPED_TRACE(value);
    const EnvironmentVariable telnet("TUNX_TELNET", value);
    ErrorRecord errors;
    SocketPair sockets;
    RealClock clock;
    RealSerialLine line{clock};
    line.Open(sockets.PortText());
    ASSERT_TRUE(line.IsOpen());
    line.Write("page \xFF end\r\n");
    line.Flush();
    // No requests before the text, no byte 255 doubled.
    EXPECT_EQ(ReadFrom(sockets.caller, 12, 2000), "page \xFF end\r\n");
    WriteTo(sockets.caller, "\xFF\xFB\x1F" "3\r\0"s);
    ASSERT_TRUE(AwaitReadable(sockets.door, 2000));
    std::string taken;
    while (line.CharWaiting()) taken += line.ReadChar();
    EXPECT_EQ(taken, "\xFF\xFB\x1F" "3\r\0"s);
    line.Close();
    EXPECT_EQ(ReadFrom(sockets.caller, 1, 100), "") << "nothing owed to the caller";
    EXPECT_THAT(errors.Codes(), IsEmpty());
  }
}

TEST_F(SocketLineTest, SpeaksTelnetWithTheCallerAndDoublesByte255) {
  OpenLine();
  line.Write("page \xFF end\r\n");
  line.Flush();
  EXPECT_EQ(ReadFrom(sockets.caller, 13, 2000), "page \xFF\xFF end\r\n");

  WriteTo(sockets.caller, "\xFF\xFB\x1F" "3\r\0" "c\r\n"s);
  ASSERT_TRUE(AwaitReadable(sockets.door, 2000));
  EXPECT_EQ(Taken(), "3\rc\r");
  // The refusal of the caller's offer leaves with the next delivery.
  line.Flush();
  EXPECT_EQ(ReadFrom(sockets.caller, 3, 2000), "\xFF\xFE\x1F");
  EXPECT_THAT(errors.Codes(), IsEmpty());
}

TEST_F(SocketLineTest, UnderTelnetAUtf8CallerGetsCharactersNotTelnetCommands) {
  const EnvironmentVariable utf8("TUNX_UTF8", "1");
  OpenLine();
  // Byte 255 is the no-break space, which in UTF-8 holds no byte 255 to double.
  line.Write("\xC9\xFF");
  line.Flush();
  EXPECT_EQ(ReadFrom(sockets.caller, 5, 2000), "\u2554\u00A0");
  WriteTo(sockets.caller, "\xFF\xFF" "\u00E9\r\0"s);
  ASSERT_TRUE(AwaitReadable(sockets.door, 2000));
  EXPECT_EQ(Taken(), "\xFF\x82\r");
}

TEST_F(SocketLineTest, ClosingLeavesTheBbsItsSocket) {
  OpenLine();
  line.Write("Returning to Night Owl BBS\r\n");
  line.Close();
  EXPECT_EQ(ReadFrom(sockets.caller, 28, 2000), "Returning to Night Owl BBS\r\n");
  EXPECT_NE(fcntl(sockets.door, F_GETFD), -1) << "the door closed the BBS's socket";
  EXPECT_EQ(fcntl(sockets.door, F_GETFL) & O_NONBLOCK, 0) << "the BBS's socket was changed";
  WriteTo(sockets.door, "back at the BBS");
  EXPECT_EQ(ReadFrom(sockets.caller, 15, 2000), "back at the BBS");
}

TEST_F(SocketLineTest, TheCallerClosingIsAHangUp) {
  OpenLine();
  WriteTo(sockets.caller, "20\r");
  sockets.CloseCaller();
  ASSERT_TRUE(AwaitReadable(sockets.door, 2000));
  EXPECT_EQ(Taken(), "20\r");
  EXPECT_TRUE(line.HungUp());
}

TEST(SocketLine, AResetConnectionIsAHangUp) {
  ErrorRecord errors;
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const int caller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const int door = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  ASSERT_GE(door, 0);
  RealClock clock;
  RealSerialLine line{clock};
  line.Open(SocketPortName(door) + ": 38400,N,8,1,CS,DS,CD");
  ASSERT_TRUE(line.IsOpen());
  // Closing with a zero linger time resets the connection.
  const linger reset{1, 0};
  setsockopt(caller, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  close(caller);
  ASSERT_TRUE(AwaitReadable(door, 2000));
  EXPECT_FALSE(line.CharWaiting());
  EXPECT_TRUE(line.HungUp());
  line.Close();
  close(door);
  close(listener);
}

// The sysop check looks at the carrier before the line is opened; a socket has it while
// the caller is connected, before the open and after it.
TEST_F(SocketLineTest, TheCarrierIsTheCallerStillConnected) {
  constexpr std::uint8_t kCarrier = 0x80;
  RealUart uart{line};
  uart.Attach(SocketPortName(sockets.door));
  EXPECT_EQ(uart.In(0x2FE), kCarrier) << "before the line is opened";
  EXPECT_NE(fcntl(sockets.door, F_GETFD), -1) << "the look closed the BBS's socket";
  OpenLine();
  EXPECT_EQ(uart.In(0x2FE), kCarrier);
  sockets.CloseCaller();
  // The end of what the caller sent is the hang-up.
  EXPECT_FALSE(line.CharWaiting());
  EXPECT_EQ(uart.In(0x2FE), 0);
  EXPECT_TRUE(line.HungUp());
  EXPECT_THAT(errors.Codes(), IsEmpty());
}

TEST(SocketLine, OnlyAConnectedStreamSocketCarriesACaller) {
  ErrorRecord errors;
  SocketPair stream;
  int datagrams[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, datagrams), 0);
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  const int localListener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Bound to an abstract name, which leaves nothing behind.
  sockaddr_un local{};
  local.sun_family = AF_UNIX;
  const std::string name = "tunx-listener-" + std::to_string(getpid());
  name.copy(local.sun_path + 1, name.size());
  const auto localLength = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  ASSERT_EQ(bind(localListener, reinterpret_cast<sockaddr*>(&local), localLength), 0);
  ASSERT_EQ(listen(localListener, 1), 0);
  const int unconnected = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  Pipe pipe;
  const int closedFd = dup(pipe.ReadEnd());
  close(closedFd);
  const struct {
    const char* what;
    int fd;
    bool carries;
  } cases[] = {
      {"a connected stream socket", stream.door, true},
      {"a datagram socket", datagrams[0], false},
      {"a listening socket", listener, false},
      {"a listening local socket", localListener, false},
      {"a socket never connected", unconnected, false},
      {"a pipe", pipe.ReadEnd(), false},
      {"a descriptor that is not open", closedFd, false},
  };
  RealClock clock;
  RealSerialLine line{clock};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(line.IsCallerSocket(c.fd), c.carries);
    const std::size_t before = errors.Codes().size();
    line.Open(SocketPortName(c.fd) + ": 38400,N,8,1,CS,DS,CD");
    EXPECT_EQ(line.IsOpen(), c.carries);
    if (!c.carries) {
      ASSERT_EQ(errors.Codes().size(), before + 1);
      EXPECT_EQ(errors.Codes().back(), ErrorCode::kBadFileNameOrNumber);
    }
    line.Close();
  }
  for (int fd : {datagrams[0], datagrams[1], listener, localListener, unconnected}) close(fd);
}

TEST(SocketLine, ASpeedNoSerialLineTakesStillOpensASocket) {
  ErrorRecord errors;
  SocketPair sockets;
  RealClock clock;
  RealSerialLine line{clock};
  line.Open(SocketPortName(sockets.door) + ": 33600,N,8,1,CS,DS,CD");
  EXPECT_TRUE(line.IsOpen());
  EXPECT_THAT(errors.Codes(), IsEmpty());
}

// Bytes that carry only negotiation leave nothing for the door to take; the line must
// still wake the next wait when keys follow.
TEST(SocketLineWaiter, KeysAfterNegotiationStillWakeTheDoor) {
  const EnvironmentVariable telnet("TUNX_TELNET", "1");
  ErrorRecord errors;
  SocketPair sockets;
  RealClock clock;
  RealSerialLine line{clock};
  LocalScreen screen;
  Console console{screen};
  CountedKeyboard keyboard{console};
  RealWaiter waiter{console, keyboard, line, clock};
  line.Open(sockets.PortText());
  ASSERT_TRUE(line.IsOpen());
  WriteTo(sockets.caller, "\xFF\xFD\x01\xFF\xFB\x18");
  waiter.Wait(clock.SecondsOfDay() + 30);
  EXPECT_FALSE(line.CharWaiting());

  std::thread caller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    WriteTo(sockets.caller, "1");
  });
  const auto start = std::chrono::steady_clock::now();
  waiter.Wait(clock.SecondsOfDay() + 30);
  caller.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(line.CharWaiting());
  EXPECT_EQ(line.ReadChar(), '1');
}

}  // namespace
}  // namespace tunx::testing

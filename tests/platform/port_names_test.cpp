/*
 * Checks how a port name becomes a PortTarget: a device path, the standard streams, a socket
 * number or a TCP address, with a telnet flag beside it. A COM name takes its target from its
 * TUNX_COM variable and falls back to a serial device, while the other names speak for themselves.
 * Results depend on the environment, so each test prepares the variables before it resolves a
 * name.
 */
#include "platform/line/port_names.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "line_test_support.h"

namespace tunx::testing {
namespace {

struct PortCase {
  const char* name;
  std::optional<PortTarget> expected;
};

// Sets one field and leaves the others at their defaults, so the comparison also shows that
// nothing else was filled in. The helpers below work the same way.
PortTarget Device(const char* path) {
  PortTarget target;
  target.device = path;
  return target;
}

PortTarget Stdio() {
  PortTarget target;
  target.stdio = true;
  return target;
}

PortTarget TelnetStdio() {
  PortTarget target;
  target.stdio = true;
  target.telnet = true;
  return target;
}

PortTarget Socket(int fd) {
  PortTarget target;
  target.socket = fd;
  return target;
}

PortTarget Tcp(const char* hostPort) {
  PortTarget target;
  target.tcp = hostPort;
  return target;
}

void ExpectTarget(const std::string& name, const std::optional<PortTarget>& expected) {
  SCOPED_TRACE(name);
  const auto target = ResolvePortName(name);
  // ASSERT leaves only this helper, so the caller's loop goes on to its next name. It also guards
  // the reads of expected below, which need a value to be there.
  ASSERT_EQ(target.has_value(), expected.has_value());
  if (!target) return;
  EXPECT_EQ(target->stdio, expected->stdio);
  EXPECT_EQ(target->device, expected->device);
  EXPECT_EQ(target->telnet, expected->telnet);
  EXPECT_EQ(target->socket, expected->socket);
  EXPECT_EQ(target->tcp, expected->tcp);
}

TEST(ResolvePortName, LeadsEachNameToItsDeviceOrNowhere) {
  // These two must be unset to show the defaults, where the device number is one less than the COM
  // number. COM5 is set but empty, which counts as unset and gives /dev/ttyS4.
  unsetenv("TUNX_COM1");
  unsetenv("TUNX_COM2");
  const EnvironmentVariable com3("TUNX_COM3", "/dev/pts/7");
  const EnvironmentVariable com4("TUNX_COM4", "stdio");
  const EnvironmentVariable com5("TUNX_COM5", "");
  const EnvironmentVariable com6("TUNX_COM6", "telnet");
  const EnvironmentVariable com7("TUNX_COM7", "tcp:localhost:2323");
  const EnvironmentVariable com8("TUNX_COM8", "tcp:[::1]:7000");
  const EnvironmentVariable telnet("TUNX_TELNET", "0");
  // Names must match in case and spacing. SOCKET1234567890 is refused although its number would
  // fit a 32-bit int, so the accepted range ends lower.
  const PortCase cases[] = {
      {"COM1", Device("/dev/ttyS0")},
      {"COM2", Device("/dev/ttyS1")},
      {"COM3", Device("/dev/pts/7")},
      {"COM4", Stdio()},
      {"COM5", Device("/dev/ttyS4")},
      {"STDIO", Stdio()},
      {"COM6", TelnetStdio()},
      {"TELNET", TelnetStdio()},
      {"COM7", Tcp("localhost:2323")},
      {"COM8", Tcp("[::1]:7000")},
      {"telnet", std::nullopt},
      {"SOCKET7", Socket(7)},
      {"SOCKET0", Socket(0)},
      {"SOCKET", std::nullopt},
      {"SOCKET-1", std::nullopt},
      {"SOCKET 7", std::nullopt},
      {"SOCKET1234567890", std::nullopt},
      {"/dev/ttyUSB0", Device("/dev/ttyUSB0")},
      {"COM0", std::nullopt},
      {"COM", std::nullopt},
      {"COMX", std::nullopt},
      {"COM1 ", std::nullopt},
      {"com1", std::nullopt},
      {"stdio", std::nullopt},
      {"LPT1", std::nullopt},
      {"", std::nullopt},
  };
  for (const PortCase& c : cases) ExpectTarget(c.name, c.expected);
}

// A BBS's socket and TCP port carry telnet only at the sysop's word; a TELNET line always
// does, and no other line ever.
TEST(ResolvePortName, SpeaksTelnetOnTheBbsLinesOnlyWithTheSwitch) {
  const EnvironmentVariable com1("TUNX_COM1", "tcp:127.0.0.1:2323");
  const EnvironmentVariable com2("TUNX_COM2", "/dev/pts/3");
  const EnvironmentVariable com3("TUNX_COM3", "stdio");
  for (const char* value : {"", "0", "1", "yes"}) {
    const EnvironmentVariable telnet("TUNX_TELNET", value);
    // Off is an empty value or 0; the other values tried, 1 and yes, both turn telnet on.
    const bool on = std::string(value) != "" && std::string(value) != "0";
    SCOPED_TRACE(value);
    PortTarget socket = Socket(5);
    socket.telnet = on;
    PortTarget tcp = Tcp("127.0.0.1:2323");
    tcp.telnet = on;
    ExpectTarget("SOCKET5", socket);
    ExpectTarget("COM1", tcp);
    ExpectTarget("TELNET", TelnetStdio());
    ExpectTarget("COM2", Device("/dev/pts/3"));
    ExpectTarget("COM3", Stdio());
    ExpectTarget("STDIO", Stdio());
  }
}

}  // namespace
}  // namespace tunx::testing

#include "platform/port_names.h"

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

PortTarget Device(const char* path) { return PortTarget{false, path}; }
PortTarget Stdio() { return PortTarget{true, ""}; }
PortTarget TelnetStdio() { return PortTarget{true, "", true}; }
PortTarget Socket(int fd) { return PortTarget{false, "", true, fd}; }

TEST(ResolvePortName, LeadsEachNameToItsDeviceOrNowhere) {
  unsetenv("TUNX_COM1");
  unsetenv("TUNX_COM2");
  const EnvironmentVariable com3("TUNX_COM3", "/dev/pts/7");
  const EnvironmentVariable com4("TUNX_COM4", "stdio");
  const EnvironmentVariable com5("TUNX_COM5", "");
  const EnvironmentVariable com6("TUNX_COM6", "telnet");
  const PortCase cases[] = {
      {"COM1", Device("/dev/ttyS0")},
      {"COM2", Device("/dev/ttyS1")},
      {"COM3", Device("/dev/pts/7")},
      {"COM4", Stdio()},
      {"COM5", Device("/dev/ttyS4")},
      {"STDIO", Stdio()},
      {"COM6", TelnetStdio()},
      {"TELNET", TelnetStdio()},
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
  for (const PortCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto target = ResolvePortName(c.name);
    ASSERT_EQ(target.has_value(), c.expected.has_value());
    if (!target) continue;
    EXPECT_EQ(target->stdio, c.expected->stdio);
    EXPECT_EQ(target->device, c.expected->device);
    EXPECT_EQ(target->telnet, c.expected->telnet);
    EXPECT_EQ(target->socket, c.expected->socket);
  }
}

}  // namespace
}  // namespace tunx::testing

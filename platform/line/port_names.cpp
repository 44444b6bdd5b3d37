/*
 * Tries the forms of a port name in turn: the fixed names, the socket prefix, an absolute path,
 * and last COM with a number, whose target an environment variable can replace. A small helper
 * builds each kind of target and leaves the other fields at their defaults, which is how users of
 * PortTarget tell the kinds apart. The telnet switch is consulted just for sockets and TCP ports.
 */
#include "platform/line/port_names.h"

#include <cstdlib>
#include <string_view>
#include <utility>

#include "platform/environment_switch.h"

namespace tunx {
namespace {

constexpr const char* kStdioName = "STDIO";
constexpr const char* kTelnetName = "TELNET";
constexpr const char* kSocketPrefix = "SOCKET";
constexpr std::string_view kTcpPrefix = "tcp:";
// Descriptors are small numbers; more digits than this is not one.
constexpr std::size_t kMostSocketDigits = 9;

bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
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

PortTarget Device(std::string path) {
  PortTarget target;
  target.device = std::move(path);
  return target;
}

bool TelnetOnBbsLine() { return SwitchedOn("TUNX_TELNET"); }

PortTarget Socket(int fd) {
  PortTarget target;
  target.telnet = TelnetOnBbsLine();
  target.socket = fd;
  return target;
}

PortTarget Tcp(std::string hostPort) {
  PortTarget target;
  target.telnet = TelnetOnBbsLine();
  target.tcp = std::move(hostPort);
  return target;
}

}  // namespace

std::optional<PortTarget> ResolvePortName(const std::string& name) {
  if (name == kStdioName) return Stdio();
  if (name == kTelnetName) return TelnetStdio();
  if (name.starts_with(kSocketPrefix)) {
    // A bare "SOCKET" leaves no digits and so resolves to nothing.
    const auto fd = DescriptorNumber(name.substr(std::string_view(kSocketPrefix).size()));
    if (!fd) return std::nullopt;
    return Socket(*fd);
  }
  if (!name.empty() && name.front() == '/') return Device(name);
  // A name without the COM prefix becomes an empty number, which the digit test below rejects.
  const std::string number = name.substr(0, 3) == "COM" ? name.substr(3) : "";
  if (!AllDigits(number) || number.size() > 3 || std::atoi(number.c_str()) < 1) return std::nullopt;
  // The variable is looked up by the name as written, so COM01 reads TUNX_COM01 although its
  // default device is that of COM1.
  if (const char* configured = std::getenv(("TUNX_" + name).c_str());
      configured != nullptr && *configured != '\0') {
    const std::string value = configured;
    if (value == "stdio" || value == kStdioName) return Stdio();
    if (value == "telnet" || value == kTelnetName) return TelnetStdio();
    if (value.starts_with(kTcpPrefix)) return Tcp(value.substr(kTcpPrefix.size()));
    // Any other value is taken as a device path without a check of its form.
    return Device(value);
  }
  return Device("/dev/ttyS" + std::to_string(std::atoi(number.c_str()) - 1));
}

std::optional<int> DescriptorNumber(const std::string& digits) {
  // Nine digits reach at most 999,999,999, which an int holds, so atoi cannot overflow.
  if (!AllDigits(digits) || digits.size() > kMostSocketDigits) return std::nullopt;
  return std::atoi(digits.c_str());
}

std::string SocketPortName(int fd) { return kSocketPrefix + std::to_string(fd); }

}  // namespace tunx

/*
 * Turns a port name into a PortTarget, testing the fixed names first, then the socket prefix, a
 * leading slash and last the COM form. Only the COM form reads the environment, so a variable
 * cannot redirect the other names. Nothing is opened here, nor is a path checked for existence.
 */
#include "platform/port_names.h"

#include <cstdlib>
#include <string_view>

namespace tunx {
namespace {

constexpr const char* kStdioName = "STDIO";
constexpr const char* kTelnetName = "TELNET";
constexpr const char* kSocketPrefix = "SOCKET";
// Descriptors are small numbers; more digits than this is not one.
constexpr std::size_t kMostSocketDigits = 9;

bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

PortTarget Stdio() { return PortTarget{true, ""}; }
PortTarget TelnetStdio() { return PortTarget{true, "", true}; }
PortTarget Device(std::string path) { return PortTarget{false, std::move(path)}; }
PortTarget Socket(int fd) { return PortTarget{false, "", true, fd}; }

}  // namespace

std::optional<PortTarget> ResolvePortName(const std::string& name) {
  if (name == kStdioName) return Stdio();
  if (name == kTelnetName) return TelnetStdio();
  if (name.starts_with(kSocketPrefix)) {
    const auto fd = DescriptorNumber(name.substr(std::string_view(kSocketPrefix).size()));
    if (!fd) return std::nullopt;
    return Socket(*fd);
  }
  if (!name.empty() && name.front() == '/') return Device(name);
  const std::string number = name.substr(0, 3) == "COM" ? name.substr(3) : "";
  // An empty number, left by a bare "COM" or an unrelated name, fails here along with COM0 and
  // COM1000, before the environment is read.
  if (!AllDigits(number) || number.size() > 3 || std::atoi(number.c_str()) < 1) return std::nullopt;
  // The name is looked up as written: COM01 asks for TUNX_COM01, not TUNX_COM1.
  if (const char* configured = std::getenv(("TUNX_" + name).c_str());
      configured != nullptr && *configured != '\0') {
    const std::string value = configured;
    if (value == "stdio" || value == kStdioName) return Stdio();
    if (value == "telnet" || value == kTelnetName) return TelnetStdio();
    return Device(value);
  }
  return Device("/dev/ttyS" + std::to_string(std::atoi(number.c_str()) - 1));
}

std::optional<int> DescriptorNumber(const std::string& digits) {
  // Nine digits reach at most 999999999, which fits a 32-bit int, so atoi cannot overflow.
  if (!AllDigits(digits) || digits.size() > kMostSocketDigits) return std::nullopt;
  return std::atoi(digits.c_str());
}

std::string SocketPortName(int fd) { return kSocketPrefix + std::to_string(fd); }

}  // namespace tunx

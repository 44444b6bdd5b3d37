#include "platform/port_names.h"

#include <cstdlib>

namespace tunx {
namespace {

constexpr const char* kStdioName = "STDIO";

bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

PortTarget Stdio() { return PortTarget{true, ""}; }
PortTarget Device(std::string path) { return PortTarget{false, std::move(path)}; }

}  // namespace

std::optional<PortTarget> ResolvePortName(const std::string& name) {
  if (name == kStdioName) return Stdio();
  if (!name.empty() && name.front() == '/') return Device(name);
  const std::string number = name.substr(0, 3) == "COM" ? name.substr(3) : "";
  if (!AllDigits(number) || number.size() > 3 || std::atoi(number.c_str()) < 1) return std::nullopt;
  if (const char* configured = std::getenv(("TUNX_" + name).c_str());
      configured != nullptr && *configured != '\0') {
    const std::string value = configured;
    if (value == "stdio" || value == kStdioName) return Stdio();
    return Device(value);
  }
  return Device("/dev/ttyS" + std::to_string(std::atoi(number.c_str()) - 1));
}

}  // namespace tunx

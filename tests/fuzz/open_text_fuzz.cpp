// The text a serial line is opened with ("COM1:19200,N,8,1,CS,DS,CD"): any text parses or
// names its fault, and settings that parse make a line mode that holds them.
#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/line/line_settings.h"
#include "platform/line/port_names.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tunx;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const ParsedOpenText parsed = ParseOpenText(text);
  if (parsed.fault == OpenTextFault::kNoPortName) return 0;
  const LineSettings& settings = parsed.settings;
  TUNX_FUZZ_CHECK(!settings.port.empty());
  TUNX_FUZZ_CHECK(text.starts_with(settings.port + ":"));
  ResolvePortName(settings.port);
  if (parsed.fault != OpenTextFault::kNone) return 0;
  TUNX_FUZZ_CHECK(settings.dataBits == 7 || settings.dataBits == 8);
  termios mode{};
  cfsetspeed(&mode, B9600);
  ApplyLineSettings(mode, settings);
  TUNX_FUZZ_CHECK((mode.c_cflag & CSIZE) == (settings.dataBits == 7 ? CS7 : CS8));
  TUNX_FUZZ_CHECK(((mode.c_cflag & PARENB) != 0) == settings.evenParity);
  // No speed named keeps the line's own; any other runs at the nearest standard one.
  const speed_t speed = settings.rate == 0 ? B9600 : NearestStandardSpeed(settings.rate);
  TUNX_FUZZ_CHECK(cfgetospeed(&mode) == speed && cfgetispeed(&mode) == speed);
  if (const auto standard = StandardSpeed(settings.rate)) TUNX_FUZZ_CHECK(*standard == speed);
  return 0;
}

/*
 * Turns the text a line is opened with into settings, and settings into a termios mode. Parsing
 * cuts the port name off at the first colon, splits the rest at commas and judges the fields by
 * position; wait options are checked but not kept. An odd rate survives parsing and is rounded to
 * a standard speed only when the mode is made. ApplyLineSettings edits just the structure it is
 * given, so putting it into effect on a device is up to the caller.
 */
#include "platform/line/line_settings.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "platform/blanks.h"

namespace tunx {
namespace {

// Must stay in ascending order: the nearest-rate search relies on it to settle ties upward.
constexpr std::array<std::pair<unsigned, speed_t>, 30> kSpeeds{{
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
}};

// Above every rate a line runs at, and small enough to stay exact.
constexpr unsigned kHighestRate = 100'000'000;

std::vector<std::string> Fields(const std::string& text) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const auto comma = text.find(',', start);
    // After the last comma the length wraps to a huge number, which substr cuts to the end of the
    // text. A trailing comma gives an empty last field.
    fields.emplace_back(WithoutBlanks(std::string_view(text).substr(start, comma - start), " "));
    if (comma == std::string::npos) return fields;
    start = comma + 1;
  }
}

// The number the speed field starts with; 0 when there is none.
unsigned RateOf(const std::string& text) {
  unsigned rate = 0;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') break;
    // Capping at each digit keeps a long number from wrapping: at most 100,000,000 * 10 + 9 is
    // computed, which fits 32 bits.
    rate = std::min(kHighestRate, rate * 10 + static_cast<unsigned>(ch - '0'));
  }
  return rate;
}

// CS, DS or CD, each with an optional time-out in milliseconds.
bool IsWaitOption(const std::string& option) {
  const std::string name = option.substr(0, 2);
  if (name != "CS" && name != "DS" && name != "CD") return false;
  // The search starts behind the name, so "CS" and "CS500" pass while "CSX" does not.
  return option.find_first_not_of("0123456789", 2) == std::string::npos;
}

bool ParseSettings(const std::vector<std::string>& fields, LineSettings& settings) {
  if (fields.size() < 4) return false;
  settings.rate = RateOf(fields[0]);
  if (fields[1] != "N" && fields[1] != "E") return false;
  settings.evenParity = fields[1] == "E";
  if (fields[2] != "7" && fields[2] != "8") return false;
  settings.dataBits = fields[2] == "7" ? 7 : 8;
  if (fields[3] != "1") return false;
  for (std::size_t i = 4; i < fields.size(); ++i) {
    if (!IsWaitOption(fields[i])) return false;
  }
  return true;
}

}  // namespace

speed_t NearestStandardSpeed(unsigned rate) {
  const auto* nearest = &kSpeeds.front();
  for (const auto& entry : kSpeeds) {
    const auto distance = [rate](unsigned standard) {
      // The smaller is taken from the larger because an unsigned difference would wrap below zero.
      return standard > rate ? standard - rate : rate - standard;
    };
    // With equality accepted, the later and higher entry wins a tie: 14400 is 4800 away from both
    // 9600 and 19200, and 19200 replaces 9600.
    if (distance(entry.first) <= distance(nearest->first)) nearest = &entry;
  }
  return nearest->second;
}

std::optional<speed_t> StandardSpeed(unsigned rate) {
  for (const auto& [standard, speed] : kSpeeds)
    if (standard == rate) return speed;
  return std::nullopt;
}

ParsedOpenText ParseOpenText(const std::string& text) {
  ParsedOpenText parsed;
  const auto colon = text.find(':');
  if (colon == std::string::npos || colon == 0) {
    parsed.fault = OpenTextFault::kNoPortName;
    return parsed;
  }
  // Stored before the settings are parsed, so the port is known even when they are faulty; a
  // socket line opens regardless of them.
  parsed.settings.port = text.substr(0, colon);
  if (!ParseSettings(Fields(text.substr(colon + 1)), parsed.settings)) {
    parsed.fault = OpenTextFault::kBadSettings;
  }
  return parsed;
}

void ApplyLineSettings(termios& mode, const LineSettings& settings) {
  // Has to come first: it clears ISTRIP and PARENB and selects 8 data bits, which would undo the
  // choices below.
  cfmakeraw(&mode);
  // Without this test a rate of 0 would be taken as nearest to 50.
  if (settings.rate != 0) {
    cfsetispeed(&mode, NearestStandardSpeed(settings.rate));
    cfsetospeed(&mode, NearestStandardSpeed(settings.rate));
  }
  mode.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
  mode.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL);
  mode.c_cflag |= CREAD | CLOCAL | (settings.dataBits == 7 ? CS7 : CS8);
  if (settings.evenParity) mode.c_cflag |= PARENB;
  // A pseudo-terminal keeps 8 data bits whatever it is asked, and a bridge passes on the
  // parity bit of a 7-bit caller: stripping it gives the characters the UART would.
  if (settings.dataBits == 7) mode.c_iflag |= ISTRIP;
  // A blocking read returns once at least one byte has arrived, with no time-out.
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
}

}  // namespace tunx

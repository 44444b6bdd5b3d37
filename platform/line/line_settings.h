#pragma once

#include <termios.h>

#include <optional>
#include <string>

// The text a serial line is opened with: "port:speed,parity,data,stop" followed by options,
// for example "COM1: 19200,N,8,1,CS,DS,CD".
namespace tunx {

struct LineSettings {
  std::string port;
  // Bits per second; 0 when the open text names none.
  unsigned rate = 0;
  bool evenParity = false;
  int dataBits = 8;
};

enum class OpenTextFault { kNone, kNoPortName, kBadSettings };

struct ParsedOpenText {
  LineSettings settings;
  OpenTextFault fault = OpenTextFault::kNone;
};

// The speed is the number its field starts with, blanks before it and any text after it
// allowed ("2400", " 33600", "2400 BAUD"), and need not be a standard rate; the parity N or
// E; 7 or 8 data bits; 1 stop bit. The options CS, DS and CD (each with an optional time-out) ask not to
// wait on CTS, DSR and carrier detect, which the line never does.
ParsedOpenText ParseOpenText(const std::string& text);

// The standard rate (a B constant) nearest to `rate`, the higher of two as near (14400 runs
// at 19200, 28800 at 38400): the port then keeps up with the modem, as sysops lock it.
speed_t NearestStandardSpeed(unsigned rate);
// The B constant of exactly `rate`; nothing when the rate is not a standard one.
std::optional<speed_t> StandardSpeed(unsigned rate);

// Makes a serial line's mode raw with the standard speed nearest to the settings' rate (the
// speed as it was when they name none), their parity and data bits (7 of them
// also stripped from what arrives), one stop bit, no flow control, the carrier ignored, and
// DTR kept up when the line is closed.
void ApplyLineSettings(termios& mode, const LineSettings& settings);

}  // namespace tunx

#pragma once

#include <termios.h>

#include <optional>
#include <string>

// The text a serial line is opened with: "port:speed,parity,data,stop" followed by options,
// for example "COM1: 19200,N,8,1,CS,DS,CD".
namespace tunx {

struct LineSettings {
  std::string port;
  speed_t speed = B0;
  bool evenParity = false;
  int dataBits = 8;
};

enum class OpenTextFault { kNone, kNoPortName, kBadSettings };

struct ParsedOpenText {
  LineSettings settings;
  OpenTextFault fault = OpenTextFault::kNone;
};

// The speed is a standard rate, blanks around it allowed; the parity N or E; 7 or 8 data
// bits; 1 stop bit. The options CS, DS and CD (each with an optional time-out) ask not to
// wait on CTS, DSR and carrier detect, which the line never does.
ParsedOpenText ParseOpenText(const std::string& text);

// Makes a serial line's mode raw with the settings' speed, parity and data bits (7 of them
// also stripped from what arrives), one stop bit, no flow control, the carrier ignored, and
// DTR kept up when the line is closed.
void ApplyLineSettings(termios& mode, const LineSettings& settings);

}  // namespace tunx

#pragma once

#include <cstdint>

// How the 8250's modem registers map onto the modem lines a serial device reports and
// drives (the TIOCM_* bits of TIOCMGET and TIOCMBIS/TIOCMBIC).
namespace tunx {

struct ModemRegisters {
  std::uint8_t status = 0;
  std::uint8_t control = 0;
};

// The registers as the UART would show these modem lines.
ModemRegisters RegistersForModemLines(int modemLines);

// The modem lines (DTR, RTS) a modem-control value raises; the other controlled lines are
// to be lowered.
int ModemLinesForControl(std::uint8_t control);

// Every modem line a modem-control value drives.
int ControlledModemLines();

}  // namespace tunx

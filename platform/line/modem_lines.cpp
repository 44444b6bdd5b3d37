/*
 * Translates between the system's modem-line bits and the 8250's register bits by walking two
 * tables of pairs, one for lines read and one for lines driven. A bit found in neither table is
 * ignored.
 */
#include "platform/line/modem_lines.h"

#include <sys/ioctl.h>

#include "platform/line/uart.h"

namespace tunx {
namespace {

struct BitLine {
  std::uint8_t bit;
  int line;
};

constexpr BitLine kStatusLines[] = {
    {kCarrierDetectBit, TIOCM_CAR},
    {kRingBit, TIOCM_RNG},
    {kDataSetReadyBit, TIOCM_DSR},
    {kClearToSendBit, TIOCM_CTS},
};
constexpr BitLine kControlLines[] = {
    {kDtrBit, TIOCM_DTR},
    {kRtsBit, TIOCM_RTS},
};

}  // namespace

ModemRegisters RegistersForModemLines(int modemLines) {
  ModemRegisters registers;
  for (const BitLine& entry : kStatusLines)
    if ((modemLines & entry.line) != 0) registers.status |= entry.bit;
  for (const BitLine& entry : kControlLines)
    if ((modemLines & entry.line) != 0) registers.control |= entry.bit;
  return registers;
}

int ModemLinesForControl(std::uint8_t control) {
  int lines = 0;
  for (const BitLine& entry : kControlLines)
    if ((control & entry.bit) != 0) lines |= entry.line;
  return lines;
}

// A line added to kControlLines needs its bit here too, or it is missing from the lines to be
// lowered.
int ControlledModemLines() { return ModemLinesForControl(kDtrBit | kRtsBit); }

}  // namespace tunx

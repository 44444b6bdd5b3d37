/*
 * Checks the translation between the system's TIOCM modem-line bits and the two modem registers of
 * an 8250. Input lines such as carrier appear in the status register, and the outputs DTR and RTS
 * in the control register. The way back, from a control value to lines, exists for those two
 * outputs alone.
 */
#include "platform/line/modem_lines.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include "platform/line/uart.h"

namespace tunx::testing {
namespace {

struct MappingCase {
  int modemLines;
  std::uint8_t status;
  std::uint8_t control;
};

// 0xB0 is carrier 0x80, data set ready 0x20 and clear to send 0x10. The low four bits, which mark
// changes on an 8250, stay 0.
TEST(ModemLines, EachLineIsItsRegisterBit) {
  const MappingCase cases[] = {
      {0, 0, 0},
      {TIOCM_CAR, kCarrierDetectBit, 0},
      {TIOCM_RNG, kRingBit, 0},
      {TIOCM_DSR, kDataSetReadyBit, 0},
      {TIOCM_CTS, kClearToSendBit, 0},
      {TIOCM_DTR, 0, kDtrBit},
      {TIOCM_RTS, 0, kRtsBit},
      // Lines the 8250's registers have no bit for show nowhere.
      {TIOCM_LE | TIOCM_ST | TIOCM_SR, 0, 0},
      {TIOCM_CAR | TIOCM_DSR | TIOCM_CTS | TIOCM_DTR | TIOCM_RTS, 0xB0, 0x03},
  };
  for (const MappingCase& c : cases) {
    SCOPED_TRACE(c.modemLines);
    const ModemRegisters registers = RegistersForModemLines(c.modemLines);
    EXPECT_EQ(registers.status, c.status);
    EXPECT_EQ(registers.control, c.control);
  }
}

TEST(ModemLines, AControlValueRaisesDtrAndRtsOnly) {
  const struct {
    std::uint8_t control;
    int raised;
  } cases[] = {
      {0x00, 0},
      {kDtrBit, TIOCM_DTR},
      {kRtsBit, TIOCM_RTS},
      {0x09, TIOCM_DTR},  // OUT2 and the loop bit drive no line
      {0xFF, TIOCM_DTR | TIOCM_RTS},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.control));
    EXPECT_EQ(ModemLinesForControl(c.control), c.raised);
    // Only the two outputs survive the way there and back: 0xFF returns as 0x03, and 0x09 as 0x01.
    EXPECT_EQ(RegistersForModemLines(ModemLinesForControl(c.control)).control,
              c.control & (kDtrBit | kRtsBit));
  }
  EXPECT_EQ(ControlledModemLines(), TIOCM_DTR | TIOCM_RTS);
}

}  // namespace
}  // namespace tunx::testing

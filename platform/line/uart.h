#pragma once

#include <cstdint>
#include <string>

// The 8250 UART's modem registers as the door sees them, at the addresses the door chose
// for its port.
namespace tunx {

// The modem-control and modem-status registers of the UART at 0x3F8 (the first port) and
// of the one at 0x2F8 (every other port).
constexpr std::uint16_t kFirstModemControl = 0x3FC;
constexpr std::uint16_t kFirstModemStatus = 0x3FE;
constexpr std::uint16_t kOtherModemControl = 0x2FC;
constexpr std::uint16_t kOtherModemStatus = 0x2FE;

// Modem-control bits.
constexpr std::uint8_t kDtrBit = 0x01;
constexpr std::uint8_t kRtsBit = 0x02;
// Modem-status bits.
constexpr std::uint8_t kClearToSendBit = 0x10;
constexpr std::uint8_t kDataSetReadyBit = 0x20;
constexpr std::uint8_t kRingBit = 0x40;
constexpr std::uint8_t kCarrierDetectBit = 0x80;

constexpr bool IsModemControl(std::uint16_t address) {
  return address == kFirstModemControl || address == kOtherModemControl;
}
constexpr bool IsModemStatus(std::uint16_t address) {
  return address == kFirstModemStatus || address == kOtherModemStatus;
}

class Uart {
 public:
  virtual ~Uart() = default;
  // Names the line whose modem lines the registers answer for ("COM1", "/dev/ttyS0", ...).
  virtual void Attach(const std::string& comPort) = 0;
  virtual std::uint8_t In(std::uint16_t address) = 0;
  virtual void Out(std::uint16_t address, std::uint8_t value) = 0;
};

}  // namespace tunx

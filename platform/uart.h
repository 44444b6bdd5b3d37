#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The 8250 UART's modem registers as the door sees them: the modem-status register
// (bit 7 carrier detect, 6 ring, 5 DSR, 4 CTS) and the modem-control register
// (bit 0 DTR, 1 RTS) at the addresses the door chose for its port.
namespace tunx {

class Uart {
 public:
  virtual ~Uart() = default;
  // Names the line whose modem lines the registers answer for ("COM1", "/dev/ttyS0", ...).
  virtual void Attach(const std::string& comPort) = 0;
  virtual std::uint8_t In(std::uint16_t address) = 0;
  virtual void Out(std::uint16_t address, std::uint8_t value) = 0;
  // Every register write so far, in order.
  const std::vector<std::pair<std::uint16_t, std::uint8_t>>& Writes() const { return writes_; }

 protected:
  std::vector<std::pair<std::uint16_t, std::uint8_t>> writes_;
};

}  // namespace tunx

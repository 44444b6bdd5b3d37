#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/line/real_serial_line.h"
#include "platform/line/uart.h"

// The 8250's modem registers answered from the attached line's modem lines. While the line
// is open the status comes from what the line knows, without asking the system; a line
// without modem lines (a pseudo-terminal, pipes, a socket) shows carrier detect for as long
// as the caller has not hung up, and leaves DTR and RTS alone.
namespace tunx {

class RealUart : public Uart {
 public:
  explicit RealUart(RealSerialLine& line) : line_(line) {}

  void Attach(const std::string& comPort) override { comPort_ = comPort; }
  // The modem-status and modem-control registers of either UART; nothing else answers.
  std::uint8_t In(std::uint16_t address) override;
  void Out(std::uint16_t address, std::uint8_t value) override;

  // Whether a port has been attached, and whether it is the door's standard input and
  // output, by its name or as the very terminal they are.
  bool Attached() const { return !comPort_.empty(); }
  bool AttachedToStdio() const;

 private:
  // How a device opened for the moment is closed again: as it was found (after a look at
  // its modem lines); without HUPCL, whose close would drop the DTR just raised for the
  // caller; or with the HUPCL the line's close held off given back, once DTR is lowered
  // and no caller is kept.
  enum class Reclose { kAsFound, kKeepingDtr, kDroppingDtr };

  // Runs `use` with the descriptors of the attached line: the open line's, or the device's
  // opened for the moment. Does nothing when the port leads nowhere or cannot be opened.
  void WithLine(const std::function<void(int readFd, int writeFd)>& use,
                Reclose reclose = Reclose::kAsFound);
  void SetHupclForClose(int fd, Reclose reclose, const std::string& device);
  std::uint8_t ModemStatusOfClosedLine();
  std::uint8_t ModemControl();
  void DriveModemControl(std::uint8_t value);

  RealSerialLine& line_;
  std::string comPort_;
};

}  // namespace tunx

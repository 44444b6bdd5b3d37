#pragma once

#include "platform/error_report.h"
#include "platform/line/modem_lines.h"
#include "platform/line/uart.h"

// What the kinds of the caller's line share when they open (real_serial_line.cpp and the
// files of each kind).
namespace tunx {

// An open that fails must not report code 57: the door passes that code over and would go
// on as if the line were open.
inline int OpenFailureCode(int err) {
  const int code = ErrorCodeForErrno(err);
  return code == ErrorCode::kDeviceIoError ? ErrorCode::kDeviceFault : code;
}

// Carrier detect read through the UART's register map, like every other modem line.
inline bool HasCarrier(int modemLines) {
  return (RegistersForModemLines(modemLines).status & kCarrierDetectBit) != 0;
}

}  // namespace tunx

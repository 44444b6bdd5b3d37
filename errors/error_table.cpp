/*
 * Turns a failure code, or the start-up stage that was running, into fixed text. Codes are looked
 * up in a constant table whose rows also hold a prompt flag and the step to take next; stages go
 * through a switch. Neither lookup changes any state, and what both return refers to static
 * storage, so callers may keep it for the whole run.
 */
#include "errors/error_table.h"

#include "platform/error_report.h"

namespace tunx {
namespace {

using enum AfterError;

// The messages are the door's own, " DEVICE TIMEOUT" with its blank in front.
constexpr ErrorEntry kErrorEntries[] = {
    {ErrorCode::kIllegalFunctionCall, "ILLEGAL FUNCTION CALL", true, kExitWithDtr},
    {ErrorCode::kOverflow, "OVERFLOW", false, kExitWithDtr},
    {ErrorCode::kSubscriptOutOfRange, "SUBSCRIPT OUT OF RANGE", false, kExitWithDtr},
    {ErrorCode::kDivisionByZero, "DIVISION BY ZERO", true, kMainMenu},
    {ErrorCode::kDeviceTimeout, " DEVICE TIMEOUT", true, kMainMenu},
    {ErrorCode::kDeviceFault, "DEVICE FAULT", false, kExitWithDtr},
    {ErrorCode::kOutOfPaper, "OUT OF PAPER", true, kMainMenu},
    {ErrorCode::kBadFileNameOrNumber, "BAD FILE NAME OR NUMBER", true, kMainMenu},
    {ErrorCode::kFileNotFound, "FILE NOT FOUND", true, kMainMenu},
    {ErrorCode::kBadFileMode, "BAD FILE MODE", true, kMainMenu},
    {ErrorCode::kFileAlreadyOpen, "FILE ALREADY OPEN", true, kMainMenu},
    {ErrorCode::kFileAlreadyExists, "FILE ALREADY EXISTS", true, kMainMenu},
    {ErrorCode::kPermissionDenied, "PERMISSION DENIED", true, kExitWithDtr},
    {ErrorCode::kDiskNotReady, "DISK NOT READY", true, kMainMenu},
    {ErrorCode::kPathFileAccessError, "PATH/FILE ACCESS ERROR", true, kMainMenu},
    {ErrorCode::kPathNotFound, "PATH NOT FOUND", true, kMainMenu},
};

}  // namespace

// The scan stops at the first match, so a second row for the same code would never be reached. The
// division by zero code passes three rows and returns the fourth, with kMainMenu as its next step.
const ErrorEntry* FindErrorEntry(int code) {
  for (const ErrorEntry& entry : kErrorEntries) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

std::string_view StageReport(StartupStage stage) {
  switch (stage) {
    // Each text ends in a blank, so a path can be appended as it is.
    case StartupStage::kSysReader:
      return "ERROR WITH PCBoard.SYS FILE: ";
    case StartupStage::kCallInfoReader:
      return "ERROR WITH WILDCAT'S CALLINFO.BBS FILE ";
    case StartupStage::kDorInfoReader:
      return "ERRROR WITH DORINFOx.DEF FILE ";
    case StartupStage::kMessageFileAndLink:
      return "ERRROR WITH RBBS's MESSAGE FILE ";
    case StartupStage::kNone:
    case StartupStage::kConfiguration:
      break;
  }
  return {};
}

}  // namespace tunx

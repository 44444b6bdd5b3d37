#pragma once

// Every failing platform operation reports a numeric error code to one handler that the
// door installs (its error trap). The handler either returns, and the operation carries on
// as if it had succeeded with an empty result, or it does not return at all.
namespace tunx {

namespace ErrorCode {
constexpr int kIllegalFunctionCall = 5;
constexpr int kOverflow = 6;
constexpr int kSubscriptOutOfRange = 9;
constexpr int kDivisionByZero = 11;
constexpr int kDeviceTimeout = 24;
constexpr int kDeviceFault = 25;
constexpr int kOutOfPaper = 27;
// The codes from here to kPathNotFound are listed in the door's error table except 51, 62
// and 67, which its trap logs.
constexpr int kInternalError = 51;
constexpr int kBadFileNameOrNumber = 52;
constexpr int kFileNotFound = 53;
constexpr int kBadFileMode = 54;
constexpr int kFileAlreadyOpen = 55;
constexpr int kDeviceIoError = 57;
constexpr int kFileAlreadyExists = 58;
constexpr int kInputPastEnd = 62;
constexpr int kTooManyFiles = 67;
constexpr int kPermissionDenied = 70;
constexpr int kDiskNotReady = 71;
constexpr int kPathFileAccessError = 75;
constexpr int kPathNotFound = 76;
}  // namespace ErrorCode

using ErrorHandler = void (*)(int code);

// Thrown by the default handler, before the door has installed its own: the program entry
// catches it, reports the code and ends.
struct UntrappedError {
  int code;
};

// nullptr puts the default handler back.
void SetErrorHandler(ErrorHandler handler);

// Hands a failure to the installed handler; returns only when the handler lets it pass.
void ReportError(int code);

// The error code whose meaning fits a failed system call's errno. EIO alone is a device
// input/output error (57, which the door passes over); an errno that fits no code is an
// internal error (51), which is logged, so that no failure is hidden.
int ErrorCodeForErrno(int err);

}  // namespace tunx

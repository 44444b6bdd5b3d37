/*
 * Passes failure codes to one process-wide handler, or throws when none is set, and translates
 * errno values into those codes. Translating reports nothing by itself, and code that reports must
 * be ready for the call to return.
 */
#include "platform/error_report.h"

#include <cerrno>

namespace tunx {
namespace {

[[noreturn]] void EndUntrapped(int code) { throw UntrappedError{code}; }

ErrorHandler theHandler = nullptr;

}  // namespace

void SetErrorHandler(ErrorHandler handler) { theHandler = handler; }

void ReportError(int code) {
  // EndUntrapped never returns, so the call below cannot go through a null pointer.
  if (theHandler == nullptr) EndUntrapped(code);
  theHandler(code);
}

int ErrorCodeForErrno(int err) {
  switch (err) {
    case ENOENT:
      return ErrorCode::kFileNotFound;
    case ENOTDIR:
      return ErrorCode::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return ErrorCode::kPermissionDenied;
    case EISDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return ErrorCode::kPathFileAccessError;
    case EBADF:
      return ErrorCode::kBadFileNameOrNumber;
    case EBUSY:
    // On Linux this is the same value as EAGAIN, so EAGAIN gives 55 too.
    case EWOULDBLOCK:
      return ErrorCode::kFileAlreadyOpen;
    case EEXIST:
      return ErrorCode::kFileAlreadyExists;
    case ENOSPC:
    case EDQUOT:
    case ENXIO:
    case ENODEV:
      return ErrorCode::kDiskNotReady;
    case ETIMEDOUT:
      return ErrorCode::kDeviceTimeout;
    case ENOTTY:
      return ErrorCode::kDeviceFault;
    case EIO:
      return ErrorCode::kDeviceIoError;
    case EMFILE:
    case ENFILE:
      return ErrorCode::kTooManyFiles;
    default:
      return ErrorCode::kInternalError;
  }
}

}  // namespace tunx

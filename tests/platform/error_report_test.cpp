#include "platform/error_report.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

namespace tunx::testing {
namespace {

// The message the caller reads follows from the code, so each errno the system gives for a
// file or a line must reach the code that names it.
TEST(ErrnoCodeTest, EachSystemFailureGetsTheCodeThatNamesIt) {
  const struct {
    int err;
    int code;
  } cases[] = {
      {ENOENT, ErrorCode::kFileNotFound},
      {ENOTDIR, ErrorCode::kPathNotFound},
      {EACCES, ErrorCode::kPermissionDenied},
      {EPERM, ErrorCode::kPermissionDenied},
      {EROFS, ErrorCode::kPermissionDenied},
      {EISDIR, ErrorCode::kPathFileAccessError},
      {ELOOP, ErrorCode::kPathFileAccessError},
      {ENAMETOOLONG, ErrorCode::kPathFileAccessError},
      {EBADF, ErrorCode::kBadFileNameOrNumber},
      {EBUSY, ErrorCode::kFileAlreadyOpen},
      {EWOULDBLOCK, ErrorCode::kFileAlreadyOpen},
      {EEXIST, ErrorCode::kFileAlreadyExists},
      {ENOSPC, ErrorCode::kDiskNotReady},
      {EDQUOT, ErrorCode::kDiskNotReady},
      {ENXIO, ErrorCode::kDiskNotReady},
      {ENODEV, ErrorCode::kDiskNotReady},
      {ETIMEDOUT, ErrorCode::kDeviceTimeout},
      {ENOTTY, ErrorCode::kDeviceFault},
      {EIO, ErrorCode::kDeviceIoError},
      {EMFILE, ErrorCode::kTooManyFiles},
      {ENFILE, ErrorCode::kTooManyFiles},
      {EINVAL, ErrorCode::kInternalError},
      {ENOMEM, ErrorCode::kInternalError},
      {0, ErrorCode::kInternalError},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorCodeForErrno(c.err), c.code) << "errno " << c.err;
  }
}

// Only a device input/output error is passed over: a system failure of any other kind is
// shown or logged, never hidden.
TEST(ErrnoCodeTest, OnlyADeviceErrorIsPassedOver) {
  for (int err = 1; err < 134; ++err) {
    if (err == EIO) continue;
    EXPECT_NE(ErrorCodeForErrno(err), ErrorCode::kDeviceIoError) << "errno " << err;
  }
  EXPECT_EQ(ErrorCodeForErrno(EIO), ErrorCode::kDeviceIoError);
}

std::vector<int> handled;
void Handle(int code) { handled.push_back(code); }

TEST(ErrorHandlerTest, AFailureReachesTheInstalledHandlerAndWithoutOneEndsUntrapped) {
  handled.clear();
  SetErrorHandler(Handle);
  ReportError(ErrorCode::kFileNotFound);
  ReportError(ErrorCode::kDiskNotReady);
  EXPECT_EQ(handled, (std::vector<int>{ErrorCode::kFileNotFound, ErrorCode::kDiskNotReady}));

  SetErrorHandler(nullptr);
  try {
    ReportError(ErrorCode::kPathNotFound);
    ADD_FAILURE() << "the default handler returned";
  } catch (const UntrappedError& error) {
    EXPECT_EQ(error.code, ErrorCode::kPathNotFound);
  }
  EXPECT_EQ(handled.size(), 2u);
}

}  // namespace
}  // namespace tunx::testing

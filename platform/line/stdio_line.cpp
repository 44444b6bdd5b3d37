#include "platform/line/real_serial_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error_report.h"
#include "platform/line/line_opening.h"

// The caller's line on the door's standard input and output, which the BBS shares.
namespace tunx {
namespace {

// Whether one descriptor can carry both directions of the other's file: the same file,
// opened for reading and writing.
bool OneFileForBoth(int readFd, int writeFd) {
  struct stat in {};
  struct stat out {};
  const int mode = fcntl(readFd, F_GETFL);
  return mode >= 0 && (mode & O_ACCMODE) == O_RDWR && fstat(readFd, &in) == 0 &&
         fstat(writeFd, &out) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}

}  // namespace

void RealSerialLine::OpenStdio() {
  if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &savedMode_) == 0) {
    termios raw = savedMode_;
    cfmakeraw(&raw);
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
      ReportError(OpenFailureCode(errno));
      return;
    }
    restoreMode_ = true;
  }
  readFd_ = STDIN_FILENO;
  // Most often both are one terminal: read and written through one descriptor, it is one
  // entry in every wait instead of two.
  writeFd_ = OneFileForBoth(STDIN_FILENO, STDOUT_FILENO) ? STDIN_FILENO : STDOUT_FILENO;
  onStdio_ = true;
  blockingFds_ = true;
  open_ = true;
}

}  // namespace tunx

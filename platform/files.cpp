#include "platform/files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/error_report.h"
#include "platform/file_input.h"
#include "platform/stop_signals.h"

namespace tunx {
namespace {

// ENOENT alone does not say what is missing: it is the folder when the folder that should
// hold the file is not there, otherwise the file itself.
int CodeForOpenFailure(int err, const std::string& path) {
  if (err != ENOENT) return ErrorCodeForErrno(err);
  const std::size_t slash = path.find_last_of('/');
  const std::string folder =
      slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return ErrorCode::kPathNotFound;
  }
  return ErrorCode::kFileNotFound;
}

// Every open is non-blocking, so that none can wait for a FIFO's other end or a device; a
// signal that interrupts one anyway is acted on first, so that a stop ends the door here.
int Open(const std::string& path, int flags, mode_t mode) {
  int fd = -1;
  while ((fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode)) < 0 &&
         errno == EINTR) {
    ActOnStopSignal();
  }
  return fd;
}

// Returns the descriptor, or reports the failure and returns -1.
int OpenOrReport(const std::string& path, int flags, mode_t mode = 0) {
  const int fd = Open(path, flags, mode);
  if (fd < 0) ReportError(CodeForOpenFailure(errno, path));
  return fd;
}

constexpr char kNotARegularFile[] = "not a regular file";

// A log is only ever a regular file: a FIFO, a device or a socket in its place (or a link to
// one) would block the door or swallow its lines; a terminal there never becomes the door's
// own. Returns the descriptor, opened for appending, or -1 with why in `why`. It stays
// non-blocking, which a regular file's writes pay no heed to.
int OpenLog(const std::string& path, std::string& why) {
  const int fd = Open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY, 0644);
  if (fd < 0) {
    // A FIFO or socket with nobody at its other end.
    why = errno == ENXIO ? kNotARegularFile : std::strerror(errno);
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    why = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    why = kNotARegularFile;
  } else {
    return fd;
  }
  ::close(fd);
  return -1;
}

// Returns 0 or the errno of the failure; `written` counts the bytes that went out. The
// first write() carries all the bytes; only a short write (a full disk, a signal) needs more.
int WriteAll(int fd, std::string_view bytes, std::size_t& written) {
  written = 0;
  while (written < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return put < 0 ? errno : EIO;
    written += static_cast<std::size_t>(put);
  }
  return 0;
}

// Takes back the `written` bytes an appending write left at the end of the file, so that
// the next line starts on a line of its own. Only while they are still last: what another
// process appended after them is never cut.
void UndoAppend(int fd, std::size_t written) {
  const off_t end = ::lseek(fd, 0, SEEK_CUR);
  struct stat info {};
  if (end < 0 || ::fstat(fd, &info) != 0 || info.st_size != end) return;
  [[maybe_unused]] const int undone = ::ftruncate(fd, end - static_cast<off_t>(written));
}

}  // namespace

std::string UserName(uid_t uid) {
  const passwd* user = getpwuid(uid);
  return user != nullptr ? user->pw_name : std::to_string(uid);
}

std::string UserName() { return UserName(geteuid()); }

Files::Files(std::string root) : root_(std::move(root)) {}

Files::~Files() = default;

std::string Files::Resolve(const std::string& path) const {
  if (!path.empty() && path.front() == '/') return path;
  return root_ + "/" + path;
}

int Files::OpenInput(const std::string& path, InputKind kind) {
  // Non-blocking, so that neither the open nor a read can hang on a FIFO or a device.
  const int fd = OpenOrReport(Resolve(path), O_RDONLY);
  if (fd < 0) return 0;
  auto file = std::make_unique<FileInput>(fd);
  struct stat info {};
  int code = 0;
  if (::fstat(fd, &info) != 0) {
    code = ErrorCodeForErrno(errno);
  } else if (kind == InputKind::kRegularFile && !S_ISREG(info.st_mode)) {
    code = ErrorCode::kFileNotFound;
  } else if (S_ISDIR(info.st_mode)) {
    code = ErrorCode::kPathFileAccessError;
  }
  if (code != 0) {
    file.reset();
    ReportError(code);
    return 0;
  }
  const int handle = nextHandle_++;
  open_.emplace(handle, std::move(file));
  return handle;
}

FileInput* Files::Find(int handle) {
  if (lastFile_ != nullptr && handle == lastHandle_) return lastFile_;
  const auto found = open_.find(handle);
  if (found != open_.end()) {
    lastHandle_ = handle;
    lastFile_ = found->second.get();
    return lastFile_;
  }
  ReportError(ErrorCode::kBadFileNameOrNumber);
  return nullptr;
}

// The error handler may close every file before it returns, so no read touches its file
// again once it has reported a failure.
std::string Files::ReadItem(int handle) {
  FileInput* file = Find(handle);
  return file != nullptr ? file->ReadItem() : std::string();
}

std::string Files::ReadLine(int handle) {
  FileInput* file = Find(handle);
  return file != nullptr ? file->ReadLine() : std::string();
}

bool Files::ReadLinePiece(int handle, std::string& text) {
  FileInput* file = Find(handle);
  if (file != nullptr) return file->ReadLinePiece(text);
  text.clear();
  return true;
}

bool Files::AtEnd(int handle) {
  FileInput* file = Find(handle);
  return file == nullptr || file->AtEnd();
}

std::string Files::ReadRecord(int handle, long number, std::size_t length) {
  FileInput* file = Find(handle);
  return file != nullptr ? file->ReadRecord(number, length) : std::string();
}

void Files::Close(int handle) {
  if (handle == lastHandle_) lastFile_ = nullptr;
  open_.erase(handle);
}

void Files::CloseAll() {
  lastFile_ = nullptr;
  open_.clear();
}

bool Files::IsOpen(int handle) const { return open_.contains(handle); }

bool Files::Exists(const std::string& path) {
  struct stat info {};
  if (::stat(Resolve(path).c_str(), &info) == 0) return true;
  if (errno != ENOENT && errno != ENOTDIR) ReportError(ErrorCodeForErrno(errno));
  return false;
}

void Files::CreateEmpty(const std::string& path) {
  // Opened for reading: creates a missing file and cannot truncate or need write access to
  // an existing one.
  const int fd = OpenOrReport(Resolve(path), O_RDONLY | O_CREAT, 0644);
  if (fd >= 0) ::close(fd);
}

std::string Files::AppendLine(const std::string& path, std::string_view text,
                              std::string_view lineEnd) {
  // One write() per line with O_APPEND: doors on other nodes logging at the same moment
  // add their lines before or after this one, never inside it.
  std::string why;
  const int fd = OpenLog(Resolve(path), why);
  if (fd < 0) return why;
  std::string line;
  line.reserve(text.size() + lineEnd.size());
  line.append(text).append(lineEnd);
  // A line is appended whole or not at all: a full disk or the file-size limit leaves
  // no part of it behind.
  std::size_t written = 0;
  int err = WriteAll(fd, line, written);
  if (err != 0 && written > 0) UndoAppend(fd, written);
  if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
  return err != 0 ? std::strerror(err) : std::string();
}

}  // namespace tunx

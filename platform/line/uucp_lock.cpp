#include "platform/line/uucp_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tunx {
namespace {

constexpr const char* kLockFolders[] = {"/run/lock", "/var/lock"};

std::string LockFolder() {
  for (const char* folder : kLockFolders) {
    struct stat info {};
    if (stat(folder, &info) == 0 && S_ISDIR(info.st_mode)) return folder;
  }
  return {};
}

// The pid a lock file holds: ten characters and a line feed as a rule, a binary int as the
// oldest programs wrote it. 0 when it holds none that can be read: one that cannot be
// opened, and anything but a regular file, a symbolic link too (the folder is open to every
// user, and the open of a FIFO would wait for a writer); nothing when the file is not there.
std::optional<pid_t> ReadLockPid(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? std::nullopt : std::optional<pid_t>(0);
  struct stat info {};
  char buffer[32] = {};
  const ssize_t got = fstat(fd, &info) == 0 && S_ISREG(info.st_mode)
                          ? read(fd, buffer, sizeof buffer - 1)
                          : 0;
  close(fd);
  const bool text =
      got > 0 && std::strspn(buffer, "0123456789 \n") == static_cast<std::size_t>(got);
  if (got == static_cast<ssize_t>(sizeof(int)) && !text) {
    int binary = 0;
    std::memcpy(&binary, buffer, sizeof binary);
    if (binary > 0) return static_cast<pid_t>(binary);
  }
  if (got <= 0) return 0;
  char* end = nullptr;
  const long pid = std::strtol(buffer, &end, 10);
  if (end == buffer || pid <= 0 || pid > INT_MAX) return 0;
  return static_cast<pid_t>(pid);
}

// A pid that names a running process other than this one; a pid of this process's own is
// one left by an earlier process that had the same number.
bool Alive(pid_t pid) {
  if (pid == getpid()) return false;
  return kill(pid, 0) == 0 || errno == EPERM;
}

// Whether a lock holding `pid` (as ReadLockPid reads it) keeps its device: it is stale
// only when it names a pid and that process has gone.
bool Holds(pid_t pid) { return pid == 0 || Alive(pid); }

// Writes this process's lock under a name of its own in the folder; returns the name, or
// empty with errno set.
std::string WriteOwnLock(const std::string& folder) {
  const std::string temporary = folder + "/LTMP." + std::to_string(getpid());
  unlink(temporary.c_str());
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return {};
  char text[16];
  const int length = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(getpid()));
  // Readable by every program that looks, whatever the umask.
  const bool written = fchmod(fd, 0644) == 0 && write(fd, text, length) == length;
  const int err = errno;
  close(fd);
  if (written) return temporary;
  unlink(temporary.c_str());
  errno = err;
  return {};
}

}  // namespace

std::string UucpLockPath(const std::string& device) {
  char* real = realpath(device.c_str(), nullptr);
  if (real == nullptr) return {};
  const std::string resolved = real;
  std::free(real);
  const std::string folder = LockFolder();
  if (folder.empty()) return {};
  return folder + "/LCK.." + resolved.substr(resolved.find_last_of('/') + 1);
}

std::optional<pid_t> UucpLockHolder(const std::string& device) {
  const std::string path = UucpLockPath(device);
  if (path.empty()) return std::nullopt;
  const std::optional<pid_t> pid = ReadLockPid(path);
  if (!pid || !Holds(*pid)) return std::nullopt;
  return pid;
}

int UucpLock::Take(const std::string& device) {
  Release();
  holder_ = 0;
  tried_ = UucpLockPath(device);
  if (tried_.empty()) return 0;
  const std::string temporary = WriteOwnLock(tried_.substr(0, tried_.find_last_of('/')));
  if (temporary.empty()) return errno;
  int err = EBUSY;
  // A stale lock is removed and the link tried once more, as it is when the lock went away
  // meanwhile; whoever links first has it.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (link(temporary.c_str(), tried_.c_str()) == 0) {
      held_ = tried_;
      err = 0;
      break;
    }
    if (errno != EEXIST) {
      err = errno;
      break;
    }
    const std::optional<pid_t> pid = ReadLockPid(tried_);
    // Gone since the link: its holder let it go. Another program may be linking its own
    // now, which must not be removed.
    if (!pid) continue;
    if (Holds(*pid)) {
      holder_ = *pid;
      break;
    }
    unlink(tried_.c_str());
  }
  unlink(temporary.c_str());
  return err;
}

void UucpLock::Release() {
  if (held_.empty()) return;
  // Another program that found this lock stale (it never is while the door runs) may have
  // put its own in its place: that one stays.
  if (ReadLockPid(held_) == getpid()) unlink(held_.c_str());
  held_.clear();
}

}  // namespace tunx

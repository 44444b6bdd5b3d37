#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

// The UUCP lock file of a serial device, as getty, minicom and the dial-out tools on the
// same machine take it: "LCK.." and the device's name (symbolic links followed) in
// /run/lock, or /var/lock where that is missing, holding the owner's pid as ten characters
// and a line feed. A lock whose pid has gone is stale and taken over.
namespace tunx {

// The lock file's path for a device; empty when the device is not there or the machine
// has no lock folder.
std::string UucpLockPath(const std::string& device);

// Who holds the device's lock: nothing when nobody does (or only a pid that has gone), the
// holder's pid, or 0 when the lock file names no pid that can be read.
std::optional<pid_t> UucpLockHolder(const std::string& device);

class UucpLock {
 public:
  UucpLock() = default;
  ~UucpLock() { Release(); }
  UucpLock(const UucpLock&) = delete;
  UucpLock& operator=(const UucpLock&) = delete;

  // Takes the device's lock, made whole under a temporary name and then linked into place,
  // so that nobody reads a half-written one. Returns 0 when it is taken (or there is no
  // lock to take), EBUSY when a live program holds it (see Holder), or the errno of a lock
  // file that cannot be made.
  int Take(const std::string& device);
  // The holder found by the last Take that returned EBUSY (0 when its pid was unreadable).
  pid_t Holder() const { return holder_; }
  // The path of the lock file Take last tried.
  const std::string& Path() const { return tried_; }
  // Removes the lock file, if it is still this process's.
  void Release();

 private:
  std::string held_;
  std::string tried_;
  pid_t holder_ = 0;
};

}  // namespace tunx

#include "platform/line/real_serial_line.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/error_report.h"
#include "platform/files.h"
#include "platform/line/line_opening.h"
#include "platform/line/line_rate.h"
#include "platform/line/uucp_lock.h"

// The caller's line on a serial device or a pseudo-terminal: its UUCP lock and flock, its
// settings and rate, its modem lines, and what a sysop is told when it cannot be opened.
namespace tunx {
namespace {

// A device whose group has no rights on it (mode 0600) is its owner's alone; one whose
// group has them is opened by joining that group.
std::string PermissionCause(const std::string& path) {
  struct stat device {};
  if (stat(path.c_str(), &device) != 0) return "permission denied";
  if ((device.st_mode & S_IRWXG) == 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(device.st_mode & 07777));
    return "permission denied, only " + UserName(device.st_uid) + " may open it (mode " + mode +
           "): give it to the dialout group with chgrp dialout " + path + " and chmod 660 " +
           path + " (or a udev rule), then adduser " + UserName() + " dialout";
  }
  const group* owner = getgrgid(device.st_gid);
  const std::string name = owner != nullptr ? owner->gr_name : "dialout";
  return "permission denied, add the user to the " + name + " group";
}

// What a failed open of a device means to the sysop who has to put it right.
std::string OpenCause(int err, const std::string& path) {
  switch (err) {
    case EWOULDBLOCK:
    case EBUSY:
      return "in use by another program";
    case EACCES:
    case EPERM:
      return PermissionCause(path);
    case ENOENT:
      return "no such device";
    case ENXIO:
    case ENODEV:
    case EIO:  // a serial port's device file without a UART behind it
      return "no device answers there";
    case ENOTTY:
      return "not a serial device";
    default:
      return std::strerror(err);
  }
}

struct Refusal {
  int code = 0;  // 0 when the line is ready
  std::string cause;
};

// A device another program has locked: by its pid when the lock names one.
std::string HeldCause(pid_t holder, const std::string& lockFile) {
  if (holder > 0) return "in use by another program (pid " + std::to_string(holder) + ")";
  return "in use by another program (lock file " + lockFile + ")";
}

// Takes the device's UUCP lock before the device is opened, as the other programs on the
// machine do.
Refusal TakeUucpLock(UucpLock& lock, const std::string& path) {
  const int err = lock.Take(path);
  if (err == 0) return {};
  if (err == EBUSY) return {ErrorCode::kFileAlreadyOpen, HeldCause(lock.Holder(), lock.Path())};
  const std::string why = err == EACCES || err == EPERM ? "permission denied to user " + UserName()
                                                       : std::strerror(err);
  return {OpenFailureCode(err), "the lock file " + lock.Path() + " cannot be made: " + why};
}

// Whether a rate the driver runs at serves for the one asked: within the 2% that an
// asynchronous line tolerates, and that the kernel itself rounds by.
bool CloseEnough(unsigned taken, unsigned rate) {
  const unsigned off = taken > rate ? taken - rate : rate - taken;
  return off <= rate / 50;
}

// Sets the rate of a line already in `mode`, which holds the nearest standard speed: a rate
// outside the standard table is asked for exactly, and kept where the driver takes it.
// Returns whether the line runs at the rate or, failing that, at the nearest standard one.
bool TakeRate(int fd, const termios& mode, unsigned rate) {
  if (rate == 0) return true;
  if (!StandardSpeed(rate)) {
    const std::optional<unsigned> taken = SetAnyRate(fd, rate);
    if (taken && CloseEnough(*taken, rate)) return true;
    if (tcsetattr(fd, TCSANOW, &mode) != 0) return false;
  }
  // tcsetattr succeeds when any of the changes took; a refused speed shows only here.
  termios taken{};
  return tcgetattr(fd, &taken) == 0 && cfgetospeed(&taken) == NearestStandardSpeed(rate);
}

// Locks the device against a second door and sets it up, keeping its settings in `saved`.
// Only a line with modem lines has a rate that matters: on any other (a pseudo-terminal)
// the speed never refuses the call.
Refusal TakeDevice(int fd, const std::string& path, const LineSettings& settings,
                   bool rateMatters, termios& saved) {
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return {OpenFailureCode(errno), OpenCause(errno, path)};
  if (tcgetattr(fd, &saved) != 0) return {OpenFailureCode(errno), OpenCause(errno, path)};
  termios mode = saved;
  ApplyLineSettings(mode, settings);
  if (tcsetattr(fd, TCSANOW, &mode) != 0) {
    if (errno == EINVAL) return {ErrorCode::kIllegalFunctionCall, "refuses the line settings"};
    return {OpenFailureCode(errno), OpenCause(errno, path)};
  }
  if (!TakeRate(fd, mode, settings.rate) && rateMatters) {
    tcsetattr(fd, TCSANOW, &saved);
    return {ErrorCode::kIllegalFunctionCall, "refuses the speed"};
  }
  return {};
}

}  // namespace

std::optional<int> ReadModemLines(int fd) {
  int lines = 0;
  if (ioctl(fd, TIOCMGET, &lines) != 0) return std::nullopt;
  return lines;
}

void RealSerialLine::OpenDevice(const std::string& path, const LineSettings& settings) {
  if (const Refusal refusal = TakeUucpLock(uucpLock_, path); refusal.code != 0) {
    FailOpen(refusal.code, path, refusal.cause);
    return;
  }
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    uucpLock_.Release();
    FailOpen(OpenFailureCode(err), path, OpenCause(err, path));
    return;
  }
  const std::optional<int> lines = readModemLines_(fd);
  if (const Refusal refusal = TakeDevice(fd, path, settings, lines.has_value(), savedMode_);
      refusal.code != 0) {
    close(fd);
    uucpLock_.Release();
    FailOpen(refusal.code, path, refusal.cause);
    return;
  }
  restoreMode_ = true;
  devicePath_ = path;
  readFd_ = writeFd_ = fd;
  open_ = true;
  if (lines) {
    hasModemLines_ = true;
    modemLines_ = *lines;
    if (!HasCarrier(modemLines_)) gone_ = true;
  }
}

LineProbe RealSerialLine::ProbeDevice(const std::string& path) {
  if (const std::optional<pid_t> holder = UucpLockHolder(path)) {
    return {false, path + ": " + HeldCause(*holder, UucpLockPath(path))};
  }
  // Opened and closed again, and nothing asked of it but its settings: the modem lines and
  // the settings stay as they are.
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {false, path + ": " + OpenCause(errno, path)};
  termios mode{};
  std::string cause;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || tcgetattr(fd, &mode) != 0) {
    cause = OpenCause(errno, path);
  }
  close(fd);
  if (!cause.empty()) return {false, path + ": " + cause};
  return {true, "the device " + path + ", which opens"};
}

}  // namespace tunx

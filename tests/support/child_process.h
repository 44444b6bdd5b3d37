#pragma once

#include <grp.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

// What a forked child of the harness does before it runs the door or the console client,
// and what its end means.
namespace tunx::support {

// The null-ended pointer list execve takes, over strings the caller keeps alive.
inline std::vector<char*> ExecList(std::vector<std::string>& items) {
  std::vector<char*> list;
  list.reserve(items.size() + 1);
  for (std::string& item : items) list.push_back(item.data());
  list.push_back(nullptr);
  return list;
}

// In the child: a session of its own, `controlling` as its terminal when it is one, and the
// three standard descriptors on the ends given.
inline void TakeEnds(int controlling, int in, int out, int err) {
  setsid();
  if (controlling >= 0) ioctl(controlling, TIOCSCTTY, 0);
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
}

// In the forked child: becomes the user, keeping CAP_DAC_OVERRIDE across exec when asked.
inline bool BecomeUser(uid_t uid, bool overrideModes) {
  if (overrideModes && prctl(PR_SET_KEEPCAPS, 1, 0, 0, 0) != 0) return false;
  if (setgroups(0, nullptr) != 0 || setresgid(uid, uid, uid) != 0 || setresuid(uid, uid, uid) != 0) {
    return false;
  }
  if (!overrideModes) return true;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  const unsigned bit = 1u << CAP_DAC_OVERRIDE;
  data[0].effective = data[0].permitted = data[0].inheritable = bit;
  if (syscall(SYS_capset, &header, data) != 0) return false;
  return prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, CAP_DAC_OVERRIDE, 0, 0) == 0;
}

// In the forked child: a mount namespace of its own in which empty folders lie over the
// system's terminal descriptions, as on a machine that has none for any type. Needs root.
inline bool HideTerminalDescriptions() {
  if (unshare(CLONE_NEWNS) != 0 ||
      mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return false;
  }
  for (const char* folder :
       {"/etc/terminfo", "/lib/terminfo", "/usr/lib/terminfo", "/usr/share/terminfo"}) {
    if (access(folder, F_OK) == 0 && mount("none", folder, "tmpfs", MS_RDONLY, nullptr) != 0) {
      return false;
    }
  }
  return true;
}

// The exit status of a child as a shell gives it: 128 and the signal for one that a signal
// ended.
inline int ExitStatusOf(int waitStatus) {
  return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

}  // namespace tunx::support

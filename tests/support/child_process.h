#pragma once

#include <sys/ioctl.h>
#include <unistd.h>

#include <string>
#include <vector>

// What a forked child of the harness does before it runs the door or the console client.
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

}  // namespace tunx::support

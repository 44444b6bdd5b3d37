#pragma once

#include "support/door_run.h"

namespace tunx::e2e {

// A TCP listener on 127.0.0.1 at a port the system picks.
class LoopbackListener {
 public:
  LoopbackListener();
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  int Fd() const { return fd_; }
  int Port() const { return port_; }
  // The next caller's connection; -1 when none comes in time.
  int Accept(Millis limit) const;

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace tunx::e2e

#pragma once

#include <sys/socket.h>

#include <chrono>

// The TCP port a BBS offers its caller at, on a loopback address.
namespace tunx::support {

// A TCP listener on 127.0.0.1 (or ::1 for AF_INET6) at a port the system picks; not
// Listening when the machine has no loopback address of the family.
class LoopbackListener {
 public:
  explicit LoopbackListener(int family = AF_INET);
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  bool Listening() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  int Port() const { return port_; }
  // Stops listening: the port then refuses.
  void Stop();
  // The next connection, for the caller to close; -1 when none comes within `limit`.
  int Accept(std::chrono::milliseconds limit) const;

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace tunx::support

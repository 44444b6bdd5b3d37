/*
 * Opens a TCP socket on a loopback address and hands out the connections that reach it. The
 * constructor throws nothing: a failed step ends in Stop(), which leaves fd_ at -1, the value
 * Listening() tests for.
 */
#include "support/loopback_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

namespace tunx::support {

LoopbackListener::LoopbackListener(int family) {
  fd_ = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_storage address{};
  socklen_t length = 0;
  if (family == AF_INET6) {
    auto& in6 = reinterpret_cast<sockaddr_in6&>(address);
    in6.sin6_family = AF_INET6;
    in6.sin6_addr = in6addr_loopback;
    length = sizeof in6;
  } else {
    auto& in = reinterpret_cast<sockaddr_in&>(address);
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    length = sizeof in;
  }
  auto* any = reinterpret_cast<sockaddr*>(&address);
  // The zeroed address asks for port 0, so bind picks a free one; getsockname then overwrites the
  // address with the bound one, from which the port is read.
  if (fd_ < 0 || bind(fd_, any, length) != 0 || listen(fd_, 1) != 0 ||
      getsockname(fd_, any, &length) != 0) {
    Stop();
    return;
  }
  port_ = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                                   : reinterpret_cast<sockaddr_in&>(address).sin_port);
}

LoopbackListener::~LoopbackListener() { Stop(); }

void LoopbackListener::Stop() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

int LoopbackListener::Accept(std::chrono::milliseconds limit) const {
  // After Stop() the descriptor is -1, which poll skips: the wait runs its full time and gives -1.
  pollfd in{fd_, POLLIN, 0};
  if (poll(&in, 1, static_cast<int>(limit.count())) != 1) return -1;
  return accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
}

}  // namespace tunx::support

#include "platform/line/tcp_connection.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "platform/error_report.h"
#include "platform/stop_signals.h"

namespace tunx {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kHighestPort = 65535;
// What a wait for the connection returns when a stop signal came first.
constexpr int kStopped = -1;

struct HostPort {
  std::string host;
  std::string port;
};

std::optional<HostPort> SplitHostPort(const std::string& text) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  std::string host = text.substr(0, colon);
  const std::string port = text.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  const bool digits =
      !port.empty() && port.size() <= 5 && std::all_of(port.begin(), port.end(), isDigit);
  if (host.empty() || !digits) return std::nullopt;
  const int number = std::stoi(port);
  if (number < 1 || number > kHighestPort) return std::nullopt;
  return HostPort{std::move(host), port};
}

TcpConnection Failure(int errorCode, std::string cause) {
  return TcpConnection{-1, errorCode, std::move(cause)};
}

TcpConnection ConnectFailure(int err) {
  switch (err) {
    case ECONNREFUSED:
      return Failure(ErrorCode::kDeviceFault, "connection refused, nothing listens there");
    case ETIMEDOUT:
      return Failure(ErrorCode::kDeviceTimeout, "no answer there");
    case ENETUNREACH:
    case EHOSTUNREACH:
      return Failure(ErrorCode::kDeviceFault, "no route to the host");
    default:
      return Failure(ErrorCode::kDeviceFault, std::strerror(err));
  }
}

int MillisUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// Waits for the connection under way on fd: 0 once it is made, the errno that ended it
// (ETIMEDOUT at the deadline), or kStopped.
int AwaitConnection(int fd, Clock::time_point deadline) {
  for (;;) {
    pollfd fds[2] = {{fd, POLLOUT, 0}, {StopSignalFd(), POLLIN, 0}};
    const int ready = poll(fds, 2, MillisUntil(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return errno;
    if (ready == 0) return ETIMEDOUT;
    if (fds[1].revents != 0) return kStopped;
    int err = 0;
    socklen_t length = sizeof err;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &length) != 0) return errno;
    return err;
  }
}

// One attempt at one address: the connected socket, or -1 with the errno in `err`.
int ConnectTo(const addrinfo& address, Clock::time_point deadline, int& err) {
  const int fd = socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                        address.ai_protocol);
  if (fd < 0) {
    err = errno;
    return -1;
  }
  err = connect(fd, address.ai_addr, address.ai_addrlen) == 0 ? 0 : errno;
  if (err == EINPROGRESS) err = AwaitConnection(fd, deadline);
  if (err == kStopped) {
    close(fd);
    // Ends the door, as a stop signal does in any wait.
    ActOnStopSignal();
    err = EINTR;
    return -1;
  }
  if (err != 0) {
    close(fd);
    return -1;
  }
  // The door gathers its output itself: what it hands over is to leave at once.
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

}  // namespace

TcpConnection ConnectTcp(const std::string& hostPort, int limitMs) {
  const std::optional<HostPort> target = SplitHostPort(hostPort);
  if (!target) {
    return Failure(ErrorCode::kBadFileNameOrNumber, "not HOST:PORT with a port from 1 to 65535");
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const int failed = getaddrinfo(target->host.c_str(), target->port.c_str(), &hints, &found);
  if (failed != 0) {
    const bool unknown = failed == EAI_NONAME || failed == EAI_NODATA || failed == EAI_FAIL;
    // For a system error the errno says what it was; gai_strerror only says that it was one.
    const char* cause = failed == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(failed);
    return Failure(ErrorCode::kBadFileNameOrNumber, unknown ? "no such host" : cause);
  }
  // Freed also when a stop signal ends the door from within the attempts.
  const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> addresses(found, freeaddrinfo);
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limitMs);
  int err = ECONNREFUSED;
  int fd = -1;
  for (const addrinfo* address = addresses.get(); address != nullptr && fd < 0;
       address = address->ai_next) {
    fd = ConnectTo(*address, deadline, err);
    // The time allowed is used up: the next address would get none.
    if (err == ETIMEDOUT) break;
  }
  if (fd < 0) return ConnectFailure(err);
  return TcpConnection{fd, 0, ""};
}

}  // namespace tunx

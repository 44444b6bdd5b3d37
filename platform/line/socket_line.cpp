#include "platform/line/real_serial_line.h"

#include <sys/socket.h>
#include <sys/stat.h>

#include "platform/error_report.h"
#include "platform/line/tcp_connection.h"

// The caller's line on a socket the BBS hands over, or on the door's own connection to a
// TCP port the BBS offers.
namespace tunx {

bool RealSerialLine::IsCallerSocket(int fd) const {
  struct stat status {};
  if (fd < 0 || fstat(fd, &status) != 0 || !S_ISSOCK(status.st_mode)) return false;
  int type = 0;
  socklen_t length = sizeof type;
  if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM) {
    return false;
  }
  // A listening socket has no peer either.
  sockaddr_storage peer{};
  length = sizeof peer;
  return getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0;
}

void RealSerialLine::OpenSocket(int fd) {
  if (!IsCallerSocket(fd)) {
    ReportError(ErrorCode::kBadFileNameOrNumber);
    return;
  }
  readFd_ = writeFd_ = fd;
  onSocket_ = true;
  blockingFds_ = true;
  open_ = true;
}

void RealSerialLine::OpenTcp(const std::string& hostPort) {
  const TcpConnection connection = ConnectTcp(hostPort);
  if (connection.fd < 0) {
    FailOpen(connection.errorCode, "tcp:" + hostPort, connection.cause);
    return;
  }
  // The door's own connection, closed when the line is: its end is the caller's hang-up.
  readFd_ = writeFd_ = connection.fd;
  open_ = true;
}

}  // namespace tunx

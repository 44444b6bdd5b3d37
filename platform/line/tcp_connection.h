#pragma once

#include <string>

// The door's own connection to a TCP port that a BBS opens on its machine for the caller
// (the tcp: line kind of port_names.h).
namespace tunx {

struct TcpConnection {
  // The connected socket, non-blocking; -1 when there is none.
  int fd = -1;
  // When there is none: the door's error code and what went wrong, for the sysop.
  int errorCode = 0;
  std::string cause;
};

// How long a connection may take to be made before the port counts as not answering.
constexpr int kTcpConnectLimitMs = 10000;

// Connects to "HOST:PORT": HOST a name, an IPv4 address or an IPv6 one (bracketed or not,
// as in "[::1]:2323" and "::1:2323"), PORT a number from 1 to 65535. Every address the
// name has is tried in turn, all within limitMs; a stop signal while it waits for an
// answer is acted on. The look-up of a host name is not bounded by limitMs: it takes as
// long as the machine's resolver does, and a stop signal that comes meanwhile waits for it.
TcpConnection ConnectTcp(const std::string& hostPort, int limitMs = kTcpConnectLimitMs);

}  // namespace tunx

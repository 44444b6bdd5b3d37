#pragma once

#include <optional>
#include <string>

// Where the door's port names lead on this machine.
namespace tunx {

struct PortTarget {
  // The caller is on the door's standard input (read) and output (write).
  bool stdio = false;
  // The device's path when not on stdio, a socket or a TCP port.
  std::string device;
  // The telnet protocol is spoken on the line.
  bool telnet = false;
  // The descriptor of a socket the door was handed, or -1.
  int socket = -1;
  // "HOST:PORT" of a TCP port the door connects to; empty for every other line.
  std::string tcp;
};

// "COMn" (n from 1) is the device named by the environment variable TUNX_COMn, or
// /dev/ttyS<n-1> when it is unset; the variable's value "stdio" means the door's standard
// input and output, as does the name "STDIO"; a name beginning with "/" is that device.
// "TELNET", or the variable's value "telnet", is a telnet caller on standard input and
// output. The variable's value "tcp:HOST:PORT" is the TCP port a BBS offers for the
// caller, which the door connects to. "SOCKETn" is the inherited stream socket with
// descriptor n. Any other name leads nowhere.
//
// A BBS's socket and its TCP port carry the caller's bytes as they are, the BBS having
// taken the telnet protocol out; the door speaks telnet on them only when the switch
// TUNX_TELNET is on, for a BBS that hands over the caller's own connection. A TELNET line
// always speaks it; the other lines never do.
std::optional<PortTarget> ResolvePortName(const std::string& name);

// The descriptor that `digits` write, such as 5 of "5"; nothing unless all are digits, and
// not too many for a descriptor.
std::optional<int> DescriptorNumber(const std::string& digits);

// The port name of the inherited socket with descriptor fd.
std::string SocketPortName(int fd);

}  // namespace tunx

#pragma once

#include <optional>
#include <string>

// Where the door's port names lead on this machine.
namespace tunx {

struct PortTarget {
  // The caller is on the door's standard input (read) and output (write).
  bool stdio = false;
  // The device's path when not on stdio or a socket.
  std::string device;
  // The caller's program speaks telnet.
  bool telnet = false;
  // The descriptor of a socket the door was handed, or -1.
  int socket = -1;
};

// "COMn" (n from 1) is the device named by the environment variable TUNX_COMn, or
// /dev/ttyS<n-1> when it is unset; the variable's value "stdio" means the door's standard
// input and output, as does the name "STDIO"; a name beginning with "/" is that device.
// "TELNET", or the variable's value "telnet", is a telnet caller on standard input and
// output. "SOCKETn" is the inherited stream socket with descriptor n, a telnet caller.
// Any other name leads nowhere.
std::optional<PortTarget> ResolvePortName(const std::string& name);

// The descriptor that `digits` write, such as 5 of "5"; nothing unless all are digits, and
// not too many for a descriptor.
std::optional<int> DescriptorNumber(const std::string& digits);

// The port name of the inherited socket with descriptor fd.
std::string SocketPortName(int fd);

}  // namespace tunx

#pragma once

#include <optional>
#include <string>

// Where the door's port names lead on this machine.
namespace tunx {

struct PortTarget {
  // The caller is on the door's standard input (read) and output (write).
  bool stdio = false;
  // The device's path when not on stdio.
  std::string device;
};

// "COMn" (n from 1) is the device named by the environment variable TUNX_COMn, or
// /dev/ttyS<n-1> when it is unset; the variable's value "stdio" means the door's standard
// input and output, as does the name "STDIO"; a name beginning with "/" is that device.
// Any other name leads nowhere.
std::optional<PortTarget> ResolvePortName(const std::string& name);

}  // namespace tunx

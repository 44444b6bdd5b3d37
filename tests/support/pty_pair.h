#pragma once

#include <string>

#include "support/unique_fd.h"

// A pseudo-terminal pair opened by the tests: the master end plays the caller's modem or
// the sysop's terminal, the slave end is what the door is given.
namespace tunx::support {

class PtyPair {
 public:
  // Opens a pair with the given window size. Both descriptors are close-on-exec.
  PtyPair(int rows, int cols);

  int Master() const { return master_.Get(); }
  int Slave() const { return slave_.Get(); }
  const std::string& SlavePath() const { return slavePath_; }
  void CloseMaster() { master_.Close(); }
  void CloseSlave() { slave_.Close(); }

 private:
  UniqueFd master_;
  UniqueFd slave_;
  std::string slavePath_;
};

}  // namespace tunx::support

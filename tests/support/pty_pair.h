#pragma once

#include <cstddef>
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
  // Closing the master is the far side hanging up.
  void CloseMaster() { master_.Close(); }
  void CloseSlave() { slave_.Close(); }

  // The far side, at the master: what it sends, what reaches it within timeoutMs (up to
  // `count` bytes), whether anything waits for it now.
  void SendFromFarSide(const std::string& bytes) const;
  std::string ReadAtFarSide(std::size_t count, int timeoutMs) const;
  bool FarSideHasInput() const;
  // Whether bytes from the far side reach the slave within timeoutMs.
  bool AwaitDoorSide(int timeoutMs) const;
  // Writes 'x' at the slave until the line towards the far side holds no more, as a caller
  // who has stopped reading leaves it.
  void FillTowardsFarSide() const;

 private:
  UniqueFd master_;
  UniqueFd slave_;
  std::string slavePath_;
};

}  // namespace tunx::support

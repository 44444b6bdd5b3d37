#pragma once

#include <string>

// A pseudo-terminal pair opened by the tests: the master end plays the caller's modem or
// the sysop's terminal, the slave end is what the door is given.
namespace tunx::e2e {

class PtyPair {
 public:
  // Opens a pair with the given window size. Both descriptors are close-on-exec.
  PtyPair(int rows, int cols);
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  int Master() const { return master_; }
  int Slave() const { return slave_; }
  const std::string& SlavePath() const { return slavePath_; }
  void CloseMaster();
  void CloseSlave();

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
};

}  // namespace tunx::e2e

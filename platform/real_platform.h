#pragma once

#include <memory>

#include "platform/platform.h"

// The platform of a real run: the sysop's terminal through ncursesw, the serial device,
// pseudo-terminal or standard input and output of the caller, the system clock and files.
namespace tunx {

// The real devices a run owns, wired together (real_platform.cpp).
struct RealMachine;

class RealPlatform {
 public:
  RealPlatform(int argc, char** argv);
  ~RealPlatform();
  RealPlatform(const RealPlatform&) = delete;
  RealPlatform& operator=(const RealPlatform&) = delete;

  Platform& Get();
  // Closes every file and the line, restores the sysop's terminal and leaves the last
  // screen readable there. Safe to call more than once.
  void Shutdown();

 private:
  std::unique_ptr<RealMachine> machine_;
};

}  // namespace tunx

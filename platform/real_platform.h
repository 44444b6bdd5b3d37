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

// The platform of a check of the door's folder: the files, the clock and the line of a
// real run, with no console and no keyboard; nothing is shown, typed or waited for.
struct CheckMachine;

class CheckPlatform {
 public:
  // The arguments after the option, the command tail of the call to check.
  CheckPlatform(int argc, char** argv);
  ~CheckPlatform();
  CheckPlatform(const CheckPlatform&) = delete;
  CheckPlatform& operator=(const CheckPlatform&) = delete;

  Platform& Get();

 private:
  std::unique_ptr<CheckMachine> machine_;
};

}  // namespace tunx

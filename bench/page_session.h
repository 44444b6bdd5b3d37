#pragma once

#include <functional>
#include <string>
#include <vector>

#include "e2e/door_run.h"

// The scripted visit the benchmark times, the same for the door and for the minimal pager:
// the title screen, "c" to the menu, "1" for a long file, then page after page with "c".
namespace tunx::bench {

struct SessionTimes {
  double startupMs = 0;          // start to the last byte of the title screen
  std::vector<double> echoMs;    // a typed "c" to its echo
  std::vector<double> pageMs;    // Enter after the "c" to the last byte of the next page
  // The bytes that answered the start and each Enter, in order.
  std::vector<std::string> replies;
};

// `atMenu` runs while the program waits at the menu prompt.
SessionTimes RunSession(e2e::DoorRun& run, int pages, const std::function<void()>& atMenu);

// Writes replies as records of a decimal length, a line feed and the bytes.
void WriteReplies(const std::string& path, const std::vector<std::string>& replies);

}  // namespace tunx::bench

#pragma once

#include <string_view>

#include "startup/door_state.h"

// What the error trap knows: the failures it reports to the caller, and the start-up
// stages whose failures it reports on the local screen.
namespace tunx {

enum class AfterError { kMainMenu, kExitWithDtr };

struct ErrorEntry {
  int code;
  std::string_view message;
  bool pagePrompt;
  AfterError next;
};

// The entry of a listed code; nullptr for a code the trap logs.
const ErrorEntry* FindErrorEntry(int code);

// The stage's report, to which the drop file's path is added; empty for a stage without
// one of its own.
std::string_view StageReport(StartupStage stage);

}  // namespace tunx

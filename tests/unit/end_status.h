#pragma once

#include <optional>

#include "terminal/program_end.h"

namespace tunx::testing {

// The status the door ends with while running the action; nothing when it goes on.
template <typename Action>
std::optional<ExitStatus> EndStatus(Action action) {
  try {
    action();
  } catch (const ProgramEnd& end) {
    return end.status;
  }
  return std::nullopt;
}

}  // namespace tunx::testing

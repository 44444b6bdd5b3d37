#pragma once

#include "errors/error_trap.h"
#include "platform/error_report.h"
#include "unit/call_test.h"

namespace tunx::testing {

// A whole call from a start-up stage or a screen on: the call fixture with the error trap
// installed, as StartDoor leaves it, and nothing open until the test connects the caller.
class WholeCallTest : public CallTest {
 protected:
  WholeCallTest() : CallTest(Start::kNothingOpen) { SetErrorHandler(ErrorTrap); }
};

}  // namespace tunx::testing

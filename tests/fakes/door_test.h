#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "fakes/fake_platform.h"
#include "platform/error_report.h"
#include "startup/door.h"
#include "startup/door_state.h"

namespace tunx::testing {

// A fresh, zeroed DoorState on a fresh fake platform for every test. Failures reach the
// default handler (which throws UntrappedError) unless a test installs a handler.
class DoorTest : public ::testing::Test {
 protected:
  DoorTest() : host(std::make_unique<FakePlatform>()) { InstallDoor(state, host->platform); }
  // A later test that installs no door must not reach this one's error trap.
  ~DoorTest() override { SetErrorHandler(nullptr); }

  DoorState state{};
  std::unique_ptr<FakePlatform> host;
};

}  // namespace tunx::testing

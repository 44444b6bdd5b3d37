// DOOR.DEF read by the door's own routine: whatever the file holds, its seven items are
// read or the read reports the failure, and every item is bounded and ends with the text.
// (A quoted item runs to the next quote, line ends included.)
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fakes/fake_platform.h"
#include "fuzz/fuzz_support.h"
#include "startup/door.h"
#include "startup/start_door.h"

namespace tunx::fuzz {
namespace {

bool Bounded(const std::string& item) {
  return item.size() <= kMaxLineBytes && item.find('\x1a') == std::string::npos;
}

}  // namespace
}  // namespace tunx::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tunx;
  using namespace tunx::fuzz;
  static testing::FakePlatform host;
  WriteInput(host.Folder() + "/DOOR.DEF", data, size);
  DoorState state{};
  InstallDoor(state, host.platform);
  SetErrorHandler(ThrowReported);
  try {
    ReadDoorDef();
  } catch (const Reported& reported) {
    TUNX_FUZZ_CHECK(reported.code == ErrorCode::kInputPastEnd ||
                    reported.code == ErrorCode::kOverflow);
  }
  host.files.CloseAll();
  for (const std::string* item : {&state.sysopFirstName, &state.sysopLastName,
                                  &state.dropFilePath, &state.comPort, &state.bbsName,
                                  &state.inactivityMinutes}) {
    TUNX_FUZZ_CHECK(Bounded(*item));
  }
  TUNX_FUZZ_CHECK(std::isfinite(state.minutesAllowed));
  return 0;
}

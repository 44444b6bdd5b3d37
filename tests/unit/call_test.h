#pragma once

#include <optional>
#include <string>

#include "fakes/door_test.h"
#include "startup/start_door.h"
#include "terminal/program_end.h"

namespace tunx::testing {

inline const std::string kEsc = "\x1b";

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

// A remote call as link set-up leaves it: the line open on the second port with the
// carrier present, the terminal constants set, an hour left, colour off and snoop off.
class CallTest : public DoorTest {
 protected:
  static constexpr std::uint16_t kControlPort = 764;
  static constexpr std::uint16_t kStatusPort = 766;

  CallTest() {
    FillColorMap();
    state.comPort = "COM2";
    state.modemControlPort = kControlPort;
    state.modemStatusPort = kStatusPort;
    state.sendLineFeeds = true;
    state.carriageReturn = "\r";
    state.lineFeed = "\n";
    state.localEraseSequence = "\x1d \x1d";
    state.remoteEraseSequence = "\b \b";
    state.ansiReset = kEsc + "[0m";
    state.inactivityMinutes = "5";
    state.endTime = static_cast<float>(host->clock.seconds + 3600);
    host->line.Open("COM2: 2400,N,8,1,CS,DS,CD");
    SetCarrier(true);
  }

  void SetCarrier(bool present) { host->uart.registers[kStatusPort] = present ? 128 : 0; }

  // A call at the local keyboard: the line stays closed, so that any use of it fails the
  // test through the default error handler.
  void MakeLocal() {
    state.localMode = true;
    host->line.Close();
  }

  const std::string& Sent() const { return host->line.sent; }
  std::string Row(int row) const { return host->screen.RowText(row); }
};

}  // namespace tunx::testing

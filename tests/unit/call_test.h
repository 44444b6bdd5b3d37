#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "fakes/door_test.h"
#include "platform/line/uart.h"
#include "startup/link_setup.h"
#include "startup/start_door.h"
#include "supervision/call_clock.h"
#include "terminal/program_end.h"
#include "unit/end_status.h"

namespace tunx::testing {

inline const std::string kEsc = "\x1b";

// A call as DOOR.DEF leaves it: port COM1 with its carrier up, five minutes of patience and
// an hour allowed. Unless the test starts with nothing open, the caller is then connected
// as the link set-up leaves a remote caller on an 8-bit line: the door's own terminal
// constants, the line open, the call's clock started, colour off and snoop off.
class CallTest : public DoorTest {
 protected:
  static constexpr std::uint16_t kControlPort = 1020;
  static constexpr std::uint16_t kStatusPort = 1022;

  enum class Start { kConnected, kNothingOpen };

  explicit CallTest(Start start = Start::kConnected) {
    FillColorMap();
    state.programTitle = "TUNX Reader";
    state.sysopFirstName = "PAT";
    state.sysopLastName = "KEEPER";
    state.dropFilePath = "PCBOARD.SYS";
    state.comPort = "COM1";
    state.bbsName = "Night Owl BBS";
    state.inactivityMinutes = "5";
    state.minutesAllowed = 60;
    state.modemControlPort = kControlPort;
    state.modemStatusPort = kStatusPort;
    SetCarrier(true);
    if (start == Start::kConnected) ConnectCaller(false);
  }

  void ConnectCaller(bool colour) {
    SetTerminalConstants();
    state.eightBitLine = kEightBitLine;
    state.graphicsMode = colour ? kGraphicsColor : kGraphicsPlain;
    host->line.Open("COM1:2400,N,8,1,CS,DS,CD");
    StartCallClock();
  }

  void SetCarrier(bool present) { host->uart.registers[kStatusPort] = present ? kCarrierDetectBit : 0; }

  // A call at the local keyboard: the line stays closed, so that any use of it fails the
  // test through the default error handler.
  void MakeLocal() {
    state.localMode = true;
    host->line.Close();
  }

  // Runs the action once, when the door first waits for input.
  void AtFirstWait(std::function<void()> action) {
    host->waiter.onWait = [action = std::move(action), done = false]() mutable {
      if (done) return;
      done = true;
      action();
    };
  }

  const std::string& Sent() const { return host->line.sent; }
  std::string Row(int row) const { return host->screen.RowText(row); }

  bool ScreenShows(std::string_view text) const {
    for (int row = 1; row <= kScreenRows; ++row) {
      if (host->screen.RowText(row).find(text) != std::string::npos) return true;
    }
    return false;
  }

  // The last thing the door did to the modem: raised DTR, or lowered it so that the modem
  // drops the caller.
  bool DtrRaised() const { return LastDtr() == true; }
  bool DtrLowered() const { return LastDtr() == false; }
  std::optional<bool> LastDtr() const {
    const auto& writes = host->uart.writes;
    if (writes.empty() || writes.back().first != kControlPort) return std::nullopt;
    return (writes.back().second & kDtrBit) != 0;
  }

  static int Count(std::string_view haystack, std::string_view needle) {
    int count = 0;
    for (std::size_t at = haystack.find(needle); at != std::string_view::npos;
         at = haystack.find(needle, at + needle.size())) {
      ++count;
    }
    return count;
  }
};

// A connected call with a review file open, so that an end closing every file shows.
class OpenFileCallTest : public CallTest {
 protected:
  OpenFileCallTest() {
    host->WriteFile("TUNX1.TXT", "A REVIEW\r\n");
    file = host->files.OpenInput("TUNX1.TXT");
  }

  // Every file and the line closed, as every end of the door leaves them.
  void ExpectAllClosed() const {
    EXPECT_FALSE(host->files.IsOpen(file));
    EXPECT_FALSE(host->line.IsOpen());
  }

  int file = 0;
};

}  // namespace tunx::testing

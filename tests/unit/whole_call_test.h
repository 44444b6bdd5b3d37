#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "errors/error_trap.h"
#include "fakes/door_test.h"
#include "platform/error_report.h"
#include "reader/viewer.h"
#include "startup/drop_file.h"
#include "startup/start_door.h"
#include "supervision/call_clock.h"
#include "terminal/program_end.h"
#include "unit/call_test.h"

namespace tunx::testing {

// A call as DOOR.DEF leaves it: the error trap installed, port COM1 with its carrier up,
// five minutes of patience and an hour allowed. Nothing is open yet.
class WholeCallTest : public DoorTest {
 protected:
  static constexpr std::uint16_t kControlPort = 1020;
  static constexpr std::uint16_t kStatusPort = 1022;

  WholeCallTest() {
    SetErrorHandler(ErrorTrap);
    // Handles left by an earlier test belong to another folder.
    CloseViewedFile();
    CloseDropFile();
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
    host->uart.registers[kStatusPort] = 0x80;
    host->uart.registers[kControlPort] = 0x08;
  }

  // The state the link set-up leaves for a remote caller on an 8-bit line.
  void ConnectCaller(bool colour) {
    state.sendLineFeeds = true;
    state.carriageReturn = "\r";
    state.lineFeed = "\n";
    state.localEraseSequence = "\x1d \x1d";
    state.remoteEraseSequence = "\b \b";
    state.ansiReset = "\x1b[0m";
    state.eightBitLine = -1;
    state.graphicsMode = colour ? 2 : 1;
    host->line.Open("COM1:2400,N,8,1,CS,DS,CD");
    StartCallClock();
  }

  // Runs the action once, when the door first waits for input.
  void AtFirstWait(std::function<void()> action) {
    host->waiter.onWait = [action = std::move(action), done = false]() mutable {
      if (done) return;
      done = true;
      action();
    };
  }

  bool ScreenShows(std::string_view text) const {
    for (int row = 1; row <= kScreenRows; ++row) {
      if (host->screen.RowText(row).find(text) != std::string::npos) return true;
    }
    return false;
  }

  bool DtrRaised() const {
    const auto& writes = host->uart.writes;
    return !writes.empty() && writes.back().first == kControlPort && (writes.back().second & 1) != 0;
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

}  // namespace tunx::testing

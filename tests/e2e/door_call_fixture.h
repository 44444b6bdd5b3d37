#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "expected/caller_bytes.h"
#include "support/door_folder.h"
#include "support/door_run.h"
#include "e2e/stream_match.h"

namespace tunx::e2e {

using expected::CallerBytes;

// A door folder with a DOOR.DEF and a .SYS drop file that tests adjust before Start, and
// the run of the door in it.
// The eleven lines of a DOOR32.SYS for a caller on the socket at descriptor `handle`.
std::vector<std::string> Door32Lines(const std::string& handle,
                                     const std::string& name = "JOHN DOE");

class DoorCallTest : public ::testing::Test {
 protected:
  // Writes DOOR.DEF and the drop file and starts the door.
  void Start(CallerLine line = CallerLine::kSerialPty);
  // Starts the door on the files as they are.
  void Launch(const DoorLaunch& launch);
  // Starts the door as a BBS does that hands over the caller's connection: DOOR32.SYS
  // names the socket at launch.socketFd, and the caller's name `name`. A launch.telnet
  // caller speaks telnet there, and the door is told so (TUNX_TELNET); otherwise the BBS
  // has taken telnet out and the socket carries plain bytes.
  void StartOnBbsSocket(DoorLaunch launch = {}, const std::string& name = "JOHN DOE");

  // The caller types `keys`; their echo is expected.
  void Answer(std::string_view keys, CallerBytes& expected);
  // Waits until as many bytes as `expected` holds have arrived, then compares them all.
  void ExpectReceived(const CallerBytes& expected);
  // The caller answers; the door shows `count` lines of `lines` from `first` as a page and
  // asks the page prompt, and all of it has arrived.
  void ExpectPage(std::string_view answer, const std::vector<std::string>& lines,
                  std::size_t first, std::size_t count, CallerBytes& expected);
  // The caller answers the page prompt; the door is back at the menu, all of it arrived.
  void ExpectMenuAfter(std::string_view answer, CallerBytes& expected);
  // Colour question (when asked), title screen and menu, answering `c` at the title.
  void ReachMenu(CallerBytes& expected);
  // The colour question, answered with `colorAnswer` (nothing: it must not be asked), and
  // the title screen with colour on or off.
  void ReachTitle(CallerBytes& expected, const std::optional<std::string>& colorAnswer,
                  bool colorOn);
  // At the menu the caller picks `choice`, a review that fits on one page, reads it and
  // quits back to the menu.
  void ReadOnePageReview(std::string_view choice, const std::vector<std::string>& lines,
                         CallerBytes& expected);
  // The caller types 20 at the menu; the door names the BBS, sends nothing else and ends
  // with status 0.
  void ReturnToBbs(CallerBytes& expected, std::string_view bbsName);

  DoorFolder folder;
  DoorDef def;
  SysDropFile sys;
  std::unique_ptr<DoorRun> door;
};

}  // namespace tunx::e2e

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/door_call_fixture.h"

namespace tunx::e2e {
namespace {

// Whether the process has `path` open.
bool HasOpen(pid_t pid, const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    if (fs::read_symlink(entry.path(), error) == path) return true;
  }
  return false;
}

// Code page 437's full block as the sysop's terminal shows it.
std::string FullBlocks(int count) {
  std::string blocks;
  for (int i = 0; i < count; ++i) blocks += "\u2588";
  return blocks;
}

using LocalWorkstation = DoorCallTest;

TEST_F(LocalWorkstation, TheWholeVisitHappensAtTheConsoleWithoutALine) {
  def.comPort = "COM0";
  const std::vector<std::string> lines = NumberedLines("TUNX3", 20);
  folder.WriteLines("TUNX3.TXT", lines);
  folder.WriteDoorDef(def);
  folder.WriteSysDropFile(sys);
  DoorLaunch launch;
  launch.comVariable = "TUNX_COM0";  // a door that opened "COM0" would open the caller's pty
  Launch(launch);
  const TerminalScreen& screen = door->Console();
  auto at = [&](int row, int col, const std::string& text) {
    return door->AwaitConsole([&](const TerminalScreen& shown) {
      return shown.Text(row, col, static_cast<int>(text.size())) == text;
    });
  };

  // The sysop must get to see the notice before the title screen replaces it.
  bool noticeShown = false;
  ASSERT_TRUE(door->AwaitConsole([&](const TerminalScreen& shown) {
    noticeShown = noticeShown || shown.Shows("LOCAL WORKSTATION MODE");
    return shown.Text(10, 21, 17) == "The Tunexa Reader";
  })) << door->Report();
  EXPECT_TRUE(noticeShown);
  ASSERT_TRUE(at(24, 28, "PRESS (C)ONTINUE OR (Q)UIT")) << door->Report();
  EXPECT_FALSE(HasOpen(door->Pid(), door->CallerSlavePath()));
  // The sysop sees the bright colours a caller gets (bold on an eight-colour TERM=xterm),
  // also on the items written without a colour step of their own.
  EXPECT_TRUE(screen.Bold(10, 21)) << screen.Dump();
  EXPECT_TRUE(screen.Bold(24, 28)) << screen.Dump();

  door->Type("c\r");
  // The terminal is painted from the top down: the menu's last row comes after its prompt.
  ASSERT_TRUE(at(22, 15, "20) RETURN TO BBS       ")) << door->Report();
  EXPECT_EQ(screen.Text(13, 42, 19), " SELECT A NUMBER ->");
  EXPECT_EQ(screen.Text(2, 10, 60), FullBlocks(60));
  EXPECT_EQ(screen.Text(9, 42, 21), FullBlocks(21));
  EXPECT_EQ(screen.Text(3, 15, 24), "A)  TNUX Index          ");
  EXPECT_EQ(screen.Text(8, 42, 21), "The VANTROSE Reader  ");
  EXPECT_TRUE(screen.Bold(13, 43));
  EXPECT_TRUE(screen.Bold(3, 15));

  door->Type("3\r");
  ASSERT_TRUE(at(21, 1, lines[19])) << door->Report();
  EXPECT_EQ(screen.Row(2), lines[0]);
  ASSERT_TRUE(at(24, 28, "PRESS (C)ONTINUE OR (Q)UIT")) << door->Report();

  door->Type("c\r");
  ASSERT_TRUE(at(13, 42, " SELECT A NUMBER ->")) << door->Report();
  door->Type("20\r");
  EXPECT_EQ(door->AwaitExit(), 0) << door->Report();
  EXPECT_TRUE(screen.Shows("Returning to " + def.bbsName)) << door->Report();
  EXPECT_EQ(door->Received(), "");
}

}  // namespace
}  // namespace tunx::e2e

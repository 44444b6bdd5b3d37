#include "supervision/status_line.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "startup/door.h"

namespace tunx {
namespace {

// The local screen's own colour numbers, not ANSI ones.
constexpr int kBlack = 0;
constexpr int kBlue = 1;
constexpr int kLightGrey = 7;
constexpr int kLightCyan = 11;

}  // namespace

void DrawStatusLine() {
  const DoorState& door = Door();
  LocalScreen& screen = Host().screen;
  const int row = screen.CursorRow();
  const int col = screen.CursorCol();
  // Put together in one piece of room: it is drawn after every clear.
  constexpr std::string_view kKeys = " * [F8] ForceOff   [F9] Snoop   [F10] Chat * On at: ";
  std::string text;
  text.reserve(4 + door.callerFirstName.size() + door.callerLastName.size() + kKeys.size() +
               door.startTime.size());
  text.append("   ").append(door.callerFirstName).append(" ").append(door.callerLastName);
  text.append(kKeys).append(door.startTime);
  // Long names would push the start time off the row; it ends at the screen's edge.
  text.resize(std::min<std::size_t>(text.size(), kScreenColumns));
  screen.SetColor(kLightCyan, kBlue);
  screen.MoveCursor(kStatusRow, 1);
  screen.Write(text, false);
  screen.SetColor(kLightGrey, kBlack);
  screen.MoveCursor(row, col);
}

void ToggleSnoop() {
  DoorState& door = Door();
  if (door.localMode) return;
  LocalScreen& screen = Host().screen;
  screen.HideCursor();
  if (!door.snoopOn) {
    screen.MoveCursor(kStatusRow - 1, 1);
    screen.WriteLine("SNOOP ON");
    DrawStatusLine();
    door.snoopOn = true;
    return;
  }
  door.snoopOn = false;
  screen.Clear();
}

}  // namespace tunx

#include "supervision/status_line.h"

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
  // Written piece by piece, since it is drawn after every clear: nothing is put together.
  // Long names would push the start time off the row; the screen cuts it at its edge.
  constexpr std::string_view kKeys = " * [F8] ForceOff   [F9] Snoop   [F10] Chat * On at: ";
  screen.SetColor(kLightCyan, kBlue);
  screen.MoveCursor(kStatusRow, 1);
  for (const std::string_view piece :
       {std::string_view("   "), std::string_view(door.callerFirstName), std::string_view(" "),
        std::string_view(door.callerLastName), kKeys, std::string_view(door.startTime)}) {
    screen.Write(piece, false);
  }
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

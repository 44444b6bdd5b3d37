#include "supervision/hot_keys.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/console/keyboard.h"
#include "startup/door.h"

namespace tunx {
namespace {

// The keys in the order of DoorState's hotKeys.
constexpr std::array<HotKey, 3> kKeys = {kHotKeyF8, kHotKeyF9, kHotKeyF10};

// A handler may run between two outputs, while the interrupted work still holds its text
// slot and a position for its next output: the handler's own lines start at the cursor,
// and the interrupted work gets both back, and its last output stays the last one sent
// (what a chat sends again).
void RunHandler(HotKeyBinding& key) {
  DoorState& door = Door();
  const RunningFlag running(key.running);
  const std::string ioText = door.ioText;
  const std::string sendText = door.sendText;
  const std::int16_t row = door.cursorRow;
  const std::int16_t col = door.cursorCol;
  door.cursorRow = 0;
  door.cursorCol = 0;
  key.handler();
  door.ioText = ioText;
  door.sendText = sendText;
  door.cursorRow = row;
  door.cursorCol = col;
}

}  // namespace

void BindHotKeys(HotKeyHandler f8, HotKeyHandler f9, HotKeyHandler f10) {
  DoorState& door = Door();
  door.hotKeys[0].handler = f8;
  door.hotKeys[1].handler = f9;
  door.hotKeys[2].handler = f10;
}

// A key pressed again while its own handler runs is dropped; the other keys stay live at
// the polls inside that handler.
void PollHotKeys() {
  const unsigned pressed = Host().keyboard.TakeHotKeys();
  if (pressed == 0) return;
  DoorState& door = Door();
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    HotKeyBinding& key = door.hotKeys[i];
    if ((pressed & kKeys[i]) == 0 || key.handler == nullptr || key.running) continue;
    RunHandler(key);
  }
}

}  // namespace tunx

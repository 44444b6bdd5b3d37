/*
 * Turns drawing calls into fields of the shared DoorState, which SendLine or SendText then puts
 * out. Each call overwrites ioText, so an answer held there must be used before the next one.
 */
#include "reader/screen_item.h"

#include "startup/door.h"
#include "terminal/output.h"

namespace tunx {
namespace {

void Place(int row, int col, const std::string& text) {
  DoorState& door = Door();
  door.cursorRow = static_cast<std::int16_t>(row);
  door.cursorCol = static_cast<std::int16_t>(col);
  door.ioText = text;
}

}  // namespace

void StartItem(int fg) {
  DoorState& door = Door();
  door.fgColor = static_cast<float>(fg);
  door.brightOn = kFlagOn;
  door.ioText.clear();
  SendLine();
}

void StartItem(int fg, int bg) {
  // Set before the one-colour form runs, since that sends the line carrying both colours; called
  // alone, it leaves bgColor as it was.
  Door().bgColor = static_cast<float>(bg);
  StartItem(fg);
}

void WriteAt(int row, int col, const std::string& text) {
  Place(row, col, text);
  SendLine();
}

void PromptAt(int row, int col, const std::string& text) {
  Place(row, col, text);
  SendText();
}

}  // namespace tunx

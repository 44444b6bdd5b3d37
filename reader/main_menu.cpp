#include <string>

#include "platform/platform.h"
#include "reader/menu.h"
#include "reader/menu_table.h"
#include "reader/return_to_bbs.h"
#include "reader/screen_item.h"
#include "reader/viewer.h"
#include "startup/door.h"
#include "terminal/line_input.h"
#include "terminal/output.h"
#include "terminal/program_end.h"

namespace tunx {
namespace {

constexpr char kFullBlock = '\xDB';
constexpr char kRightHalfBlock = '\xDE';

void DrawMenu() {
  // The colours go out before the clear, so that the cleared screen is black.
  StartItem(7, 0);
  ClearScreen();
  WriteAt(1, 23, "Pick a review and enjoy the read");
  const std::string bar(60, kFullBlock);
  StartItem(7);
  WriteAt(2, 10, bar);
  StartItem(7);
  WriteAt(22, 10, bar);
  for (const MenuEntry& entry : kMenuEntries) {
    StartItem(0, 2);
    WriteAt(entry.row, 15, std::string(entry.text));
  }
  for (int row = 8; row <= 11; ++row) {
    StartItem(1, 2);
    WriteAt(row, 40, std::string(1, kRightHalfBlock));
  }
  StartItem(7, 1);
  WriteAt(8, 42, "The VANTROSE Reader  ");
  StartItem(7);
  WriteAt(9, 42, std::string(21, kFullBlock));
  StartItem(7);
  WriteAt(10, 42, "      " + Host().clock.DateText() + "     ");
  StartItem(7);
  WriteAt(11, 42, "       " + Host().clock.TimeText() + "      ");
}

// Asks until the answer is one of the menu's entries.
const MenuEntry& AskForEntry() {
  for (;;) {
    StartItem(7, 4);
    PromptAt(13, 42, " SELECT A NUMBER ->");
    AskLine();
    if (const MenuEntry* entry = FindMenuEntry(Door().ioText)) return *entry;
  }
}

}  // namespace

void RunMainMenu() {
  for (;;) {
    try {
      DrawMenu();
      const MenuEntry& entry = AskForEntry();
      if (entry.fileName.empty()) {
        ClearScreen();
        ReturnToBbs();
      }
      Door().viewFileName = std::string(entry.fileName);
      ViewTextFile();
    } catch (const BackToMainMenu&) {
      // Whatever failed is abandoned; the whole menu is drawn again.
    }
  }
}

}  // namespace tunx

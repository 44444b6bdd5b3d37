#include "reader/menu.h"
#include "reader/screen_item.h"
#include "startup/door.h"
#include "terminal/output.h"

namespace tunx {

void ShowTitleScreen() {
  Door().pageLineCount = 0;
  ClearScreen();
  // The second clear paints the whole screen blue.
  StartItem(7, 4);
  ClearScreen();
  WriteAt(10, 21, "The Tunexa Reader");
  StartItem(7);
  WriteAt(12, 25, "Music reviews to read online");
  PagePrompt();
  RunMainMenu();
}

}  // namespace tunx

/*
 * Repeats the page prompt until the answer is C or Q in either case; Q calls CloseViewedFile
 * before returning.
 */
#include "reader/menu.h"
#include "reader/screen_item.h"
#include "reader/viewer.h"
#include "startup/door.h"
#include "terminal/line_input.h"

namespace tunx {

PageAnswer PagePrompt() {
  // A reference, so that each test sees what AskLine has just left in ioText.
  const std::string& answer = Door().ioText;
  for (;;) {
    StartItem(7);
    PromptAt(24, 28, "PRESS (C)ONTINUE OR (Q)UIT");
    AskLine();
    if (answer == "c" || answer == "C") return PageAnswer::kContinue;
    if (answer == "q" || answer == "Q") {
      CloseViewedFile();
      return PageAnswer::kQuit;
    }
  }
}

}  // namespace tunx

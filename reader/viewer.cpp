#include "reader/viewer.h"

#include "platform/text_copy.h"
#include "reader/menu.h"
#include "startup/door.h"
#include "terminal/output.h"

namespace tunx {
namespace {

constexpr int kPageLines = 20;

}  // namespace

void CloseViewedFile() {
  int& file = Door().viewedFile;
  // An exit path or the error trap's Quit may already have closed it.
  if (file != 0 && Host().files.IsOpen(file)) Host().files.Close(file);
  file = 0;
}

void ViewTextFile() {
  DoorState& door = Door();
  Files& files = Host().files;
  // A file that an error abandoned mid-page is still open.
  CloseViewedFile();
  if (!files.Exists(door.viewFileName)) files.CreateEmpty(door.viewFileName);
  ClearScreen();
  door.viewedFile = files.OpenInput(door.viewFileName);
  const int file = door.viewedFile;
  door.pageLineCount = 0;
  // The view line's room, and the text slot's, is reused from line to line.
  while (!files.AtEnd(file)) {
    bool lineEnds = files.ReadLinePiece(file, door.viewLine);
    door.pageLineCount += 1;
    if (door.pageLineCount > kPageLines) {
      if (PagePrompt() == PageAnswer::kQuit) return;
      ClearScreen();
      door.pageLineCount = 0;
    }
    // A line longer than one piece goes out a piece at a time, with its line end after
    // the last, so that memory stays bounded however long the line.
    while (!lineEnds) {
      AssignText(door.ioText, door.viewLine);
      SendText();
      lineEnds = files.ReadLinePiece(file, door.viewLine);
    }
    AssignText(door.ioText, door.viewLine);
    SendLine();
  }
  PagePrompt();
  CloseViewedFile();
}

}  // namespace tunx

#include "reader/viewer.h"

#include "reader/menu.h"
#include "startup/door.h"
#include "terminal/output.h"

namespace tunx {
namespace {

constexpr int kPageLines = 20;

// The one text file the viewer has open, 0 when none.
int theFile = 0;

}  // namespace

void CloseViewedFile() {
  // An exit path or the error trap's Quit may already have closed it.
  if (theFile != 0 && Host().files.IsOpen(theFile)) Host().files.Close(theFile);
  theFile = 0;
}

void ViewTextFile() {
  DoorState& door = Door();
  Files& files = Host().files;
  // A file that an error abandoned mid-page is still open.
  CloseViewedFile();
  if (!files.Exists(door.viewFileName)) files.CreateEmpty(door.viewFileName);
  ClearScreen();
  theFile = files.OpenInput(door.viewFileName);
  door.pageLineCount = 0;
  while (!files.AtEnd(theFile)) {
    LinePiece piece = files.ReadLinePiece(theFile);
    door.viewLine = piece.text;
    door.pageLineCount += 1;
    if (door.pageLineCount > kPageLines) {
      if (PagePrompt() == PageAnswer::kQuit) return;
      ClearScreen();
      door.pageLineCount = 0;
    }
    // A line longer than one piece goes out a piece at a time, with its line end after
    // the last, so that memory stays bounded however long the line.
    while (!piece.lineEnds) {
      door.ioText = door.viewLine;
      SendText();
      piece = files.ReadLinePiece(theFile);
      door.viewLine = piece.text;
    }
    door.ioText = door.viewLine;
    SendLine();
  }
  PagePrompt();
  CloseViewedFile();
}

}  // namespace tunx

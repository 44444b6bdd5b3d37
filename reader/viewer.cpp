#include "reader/viewer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "reader/menu.h"
#include "startup/door.h"
#include "terminal/output.h"

namespace tunx {
namespace {

constexpr int kPageLines = 20;

// For the call log: each file once, in the order first seen.
void AddOnce(std::vector<std::string>& names, const std::string& name) {
  if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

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
  if (!files.Exists(door.viewFileName)) {
    files.CreateEmpty(door.viewFileName);
    AddOnce(door.reviewsCreated, door.viewFileName);
  }
  ClearScreen();
  door.viewedFile = files.OpenInput(door.viewFileName);
  AddOnce(door.reviewsRead, door.viewFileName);
  const int file = door.viewedFile;
  door.pageLineCount = 0;
  // One piece for the whole file: its room, and the view line's, is reused from line to line.
  LinePiece piece;
  while (!files.AtEnd(file)) {
    files.ReadLinePiece(file, piece);
    // Swapped rather than copied: the piece's old text is cleared by the next read.
    door.viewLine.swap(piece.text);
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
      files.ReadLinePiece(file, piece);
      door.viewLine.swap(piece.text);
    }
    door.ioText = door.viewLine;
    SendLine();
  }
  PagePrompt();
  CloseViewedFile();
}

}  // namespace tunx

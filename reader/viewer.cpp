#include "reader/viewer.h"

#include <algorithm>
#include <cstddef>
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

// The viewer's file is closed however the viewer is left: at the end of the file, at a
// Quit, and when the error trap goes back to the menu or ends the call from inside it.
class ViewedFile {
 public:
  explicit ViewedFile(const std::string& name) {
    Door().viewedFile = Host().files.OpenInput(name);
  }
  ~ViewedFile() {
    int& file = Door().viewedFile;
    // An exit path may already have closed every file.
    if (file != 0 && Host().files.IsOpen(file)) Host().files.Close(file);
    file = 0;
  }
  ViewedFile(const ViewedFile&) = delete;
  ViewedFile& operator=(const ViewedFile&) = delete;
};

// The pieces of a long line sent so far, kept for a chat at the line's end, and dropped
// however the line is left. Of a line longer than kLongestKept, the last kLongestKept bytes
// before its last piece are kept, so that memory stays bounded.
class SentPieces {
 public:
  SentPieces() = default;
  ~SentPieces() { Door().lineSentBefore.clear(); }
  SentPieces(const SentPieces&) = delete;
  SentPieces& operator=(const SentPieces&) = delete;

  void Keep(const std::string& piece) {
    std::string& kept = Door().lineSentBefore;
    kept += piece;
    if (kept.size() > kLongestKept) kept.erase(0, kept.size() - kLongestKept);
  }

 private:
  static constexpr std::size_t kLongestKept = 16 * kMaxLineBytes;
};

}  // namespace

void ViewTextFile() {
  DoorState& door = Door();
  Files& files = Host().files;
  if (!files.Exists(door.viewFileName)) {
    files.CreateEmpty(door.viewFileName);
    AddOnce(door.reviewsCreated, door.viewFileName);
  }
  ClearScreen();
  const ViewedFile viewed(door.viewFileName);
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
    SentPieces sent;
    while (!piece.lineEnds) {
      door.ioText = door.viewLine;
      SendText();
      sent.Keep(door.viewLine);
      files.ReadLinePiece(file, piece);
      door.viewLine.swap(piece.text);
    }
    door.ioText = door.viewLine;
    SendLine();
  }
  PagePrompt();
}

}  // namespace tunx

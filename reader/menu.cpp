#include "reader/menu.h"

#include <array>
#include <string>
#include <string_view>

#include "reader/viewer.h"
#include "startup/door.h"
#include "supervision/call_clock.h"
#include "terminal/line_input.h"
#include "terminal/output.h"
#include "terminal/program_end.h"

namespace tunx {
namespace {

constexpr char kFullBlock = '\xDB';
constexpr char kRightHalfBlock = '\xDE';

// The main menu's entries in screen order, from row 3 down: every text is written at
// column 15. The caller's answer must equal one of an entry's inputs exactly.
struct MenuEntry {
  int row;
  std::string_view text;
  std::string_view input;
  std::string_view otherInput;  // empty when the entry has only one
  std::string_view fileName;    // empty for the return to the BBS
};

// The texts are the menu's own as callers know it, odd spacing and all; there is no 19.
constexpr std::array<MenuEntry, 20> kMenuEntries = {{
    {3, "A)  TNUX Index          ", "A", "a", "TUNXL.TXT"},
    {4, "1)  #1 From Index       ", "1", "", "TUNX1.TXT"},
    {5, "2)  #2 From Index       ", "2", "", "TUNX2.TXT"},
    {6, "3)  #2 From Index       ", "3", "", "TUNX3.TXT"},
    {7, "4)  #4 From Index       ", "4", "", "TUNX4.TXT"},
    {8, "5)  #5 From Index       ", "5", "", "TUNX5.TXT"},
    {9, "6)  #6 From Index       ", "6", "", "TUNX6.TXT"},
    {10, "7)  #7 From Index       ", "7", "", "TUNX7.TXT"},
    {11, "8)  #8 From Index       ", "8", "", "TUNX8.TXT"},
    {12, "9) #9 From Index       ", "9", "", "TUNX9.TXT"},
    {13, "10) #10 From Index      ", "10", "", "TUNX10.TXT"},
    {14, "11) #11 From Index      ", "11", "", "TUNX11.TXT"},
    {15, "12) #12 From Index      ", "12", "", "TUNX12.TXT"},
    {16, "13) #13 From Index      ", "13", "", "TUNX13.TXT"},
    {17, "14) #14 From Index      ", "14", "", "TUNX14.TXT"},
    {18, "15) #15 From Index      ", "15", "", "TUNX15.TXT"},
    {19, "16) #16 From Index      ", "16", "", "TUNX16.TXT"},
    {20, "17) #17 From Index      ", "17", "", "TUNX17.TXT"},
    {21, "18) #18 From Index      ", "18", "", "TUNX18.TXT"},
    {22, "20) RETURN TO BBS       ", "20", "", ""},
}};

// The entry the answer chooses; nullptr when it chooses none.
const MenuEntry* FindMenuEntry(std::string_view answer) {
  for (const MenuEntry& entry : kMenuEntries) {
    if (answer == entry.input || (!entry.otherInput.empty() && answer == entry.otherInput)) {
      return &entry;
    }
  }
  return nullptr;
}

// The screens are drawn item by item: the item's colours with bright, an empty line that
// carries the colour change, then the text at its place.
void StartItem(int fg) {
  DoorState& door = Door();
  door.fgColor = static_cast<float>(fg);
  door.brightOn = kFlagOn;
  door.ioText.clear();
  SendLine();
}

void StartItem(int fg, int bg) {
  Door().bgColor = static_cast<float>(bg);
  StartItem(fg);
}

void Place(int row, int col, std::string_view text) {
  DoorState& door = Door();
  door.cursorRow = static_cast<std::int16_t>(row);
  door.cursorCol = static_cast<std::int16_t>(col);
  door.ioText = text;
}

// Writes the text at row and column with a line end.
void WriteAt(int row, int col, std::string_view text) {
  Place(row, col, text);
  SendLine();
}

// Writes the text at row and column and leaves the cursor after it.
void PromptAt(int row, int col, std::string_view text) {
  Place(row, col, text);
  SendText();
}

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
    WriteAt(entry.row, 15, entry.text);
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

std::vector<std::string> ReviewFileNames() {
  std::vector<std::string> names;
  for (const MenuEntry& entry : kMenuEntries) {
    if (!entry.fileName.empty()) names.emplace_back(entry.fileName);
  }
  return names;
}

bool ColorQuestionAsked() {
  const DoorState& door = Door();
  return door.graphicsMode != kGraphicsColor && door.eightBitLine == kEightBitLine;
}

// The question itself goes out in colour, so that a caller who can see it knows the answer.
void AskColorMode() {
  DoorState& door = Door();
  if (!ColorQuestionAsked()) return;
  door.savedGraphicsMode = door.graphicsMode;
  door.graphicsMode = kGraphicsColor;
  StartCallClock();
  door.fgColor = 3;
  door.ioText.clear();
  SendLine();
  door.ioText = "      Use COLOR (Y/N)? ";
  SendText();
  AskLine();
  const bool yes = door.ioText == "Y" || door.ioText == "y";
  door.graphicsMode = yes ? kGraphicsColor : door.savedGraphicsMode;
}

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

PageAnswer PagePrompt() {
  const std::string& answer = Door().ioText;
  for (;;) {
    StartItem(7);
    PromptAt(24, 28, "PRESS (C)ONTINUE OR (Q)UIT");
    AskLine();
    if (answer == "c" || answer == "C") return PageAnswer::kContinue;
    if (answer == "q" || answer == "Q") return PageAnswer::kQuit;
  }
}

// DTR is left as the port's closing leaves it: the BBS takes the caller back.
void ReturnToBbs() {
  Door().ioText = "Returning to " + Door().bbsName;
  SendLine();
  EndProgram(ExitStatus::kReturnedToBbs);
}

}  // namespace tunx

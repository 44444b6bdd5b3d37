#pragma once

#include <array>
#include <string_view>

// The main menu's entries in screen order, from row 3 down: every text is written at
// column 15. The caller's answer must equal one of an entry's inputs exactly.
namespace tunx {

struct MenuEntry {
  int row;
  std::string_view text;
  std::string_view input;
  std::string_view otherInput;  // empty when the entry has only one
  std::string_view fileName;    // empty for the return to the BBS
};

extern const std::array<MenuEntry, 20> kMenuEntries;

// The entry the answer chooses; nullptr when it chooses none.
const MenuEntry* FindMenuEntry(std::string_view answer);

}  // namespace tunx

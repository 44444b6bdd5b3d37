/*
 * Holds the main menu as one constant table and looks the caller's answer up in it. The same rows
 * supply the texts drawn and the answers accepted, so the two cannot drift apart. The lookup hands
 * back a pointer into the table itself, which stays valid while the program runs.
 */
#include "reader/menu_table.h"

namespace tunx {

// The texts are the menu's own as callers know it, odd spacing and all; there is no 19.
const std::array<MenuEntry, 20> kMenuEntries = {{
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

const MenuEntry* FindMenuEntry(std::string_view answer) {
  for (const MenuEntry& entry : kMenuEntries) {
    // An empty otherInput must not be compared: an empty answer would equal it and choose "1", the
    // first entry without a second input.
    if (answer == entry.input || (!entry.otherInput.empty() && answer == entry.otherInput)) {
      return &entry;
    }
  }
  // "19" or "01" ends here, and the menu asks again.
  return nullptr;
}

}  // namespace tunx

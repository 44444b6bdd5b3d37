#pragma once

#include <string>

// The door's entry: the colour map, the command tail, DOOR.DEF and the UART registers.
namespace tunx {

// Binds the hot keys, installs the error trap, reads the command tail and DOOR.DEF, chooses
// the UART registers and hands over to the drop file's reader. Never returns.
[[noreturn]] void StartDoor();
// StartDoor from the program title on, with the error handler in place: the command tail,
// DOOR.DEF, the UART registers and the drop file's reader. Never returns.
[[noreturn]] void ReadStartupFiles();
void ParseCommandLine(const std::string& tail);
void ReadDoorDef();
void SelectUartPorts();

// DOOR.DEF's items, numbered from 1.
inline constexpr int kDoorDefItems = 7;
inline constexpr int kPortItem = 4;
inline constexpr int kInactivityItem = 6;
inline constexpr int kMinutesAllowedItem = 7;
// "item 7 (the minutes a caller may stay)": an item as the sysop's lines name it.
std::string DoorDefItem(int item);
// Fills ColorMap: entry i is i with its red and blue bits exchanged.
void FillColorMap();

}  // namespace tunx

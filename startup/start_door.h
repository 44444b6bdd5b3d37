#pragma once

#include <string>

// The door's entry: the colour map, the command tail, DOOR.DEF and the UART registers.
namespace tunx {

// Binds the hot keys, installs the error trap, reads the command tail and DOOR.DEF, chooses
// the UART registers and hands over to the drop file's reader. Never returns.
[[noreturn]] void StartDoor();
void ParseCommandLine(const std::string& tail);
void ReadDoorDef();
void SelectUartPorts();
// Fills ColorMap: entry i is i with its red and blue bits exchanged.
void FillColorMap();

}  // namespace tunx

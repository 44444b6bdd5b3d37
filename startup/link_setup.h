#pragma once

#include <string>

namespace tunx {

// Splits and capitalises the caller's name, opens the serial link or enters local mode,
// starts the call's clock and goes on to the colour question and the title. Never returns.
[[noreturn]] void SetUpLink();
// Thrown by SetUpLink in a check of the door's folder (DoorState.checkOnly), once the
// drop file is read and closed and the line's settings are worked out, before anything
// looks at the line.
struct StartupChecked {};
// The drop file's caller is the sysop, who is given DOOR.DEF's names.
bool CallerIsSysop();
// A caller's speed below 1 (none, 0, LOCAL) is a call at the local keyboard.
bool SpeedMakesTheCallLocal();
// The port the line is opened on: the BBS's socket that a DOOR32.SYS names, else DOOR.DEF's
// COM port.
const std::string& LinePort();
// What is wrong with a port name the line would be opened on: empty when it is one
// (COMn, STDIO, TELNET, SOCKETn or a device path), otherwise the sysop's line naming
// DOOR.DEF's item.
std::string PortNameProblem(const std::string& port);
// Line feeds after carriage returns, and the terminal's constants: carriage return, line
// feed, the local and the caller's erase sequences and the attribute reset.
void SetTerminalConstants();
void SplitCallerName();
void CapitaliseName(std::string& name);

}  // namespace tunx

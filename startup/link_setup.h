#pragma once

#include <string>

namespace tunx {

// Splits and capitalises the caller's name, opens the serial link or enters local mode,
// starts the call's clock and goes on to the colour question and the title. Never returns.
[[noreturn]] void SetUpLink();
// Line feeds after carriage returns, and the terminal's constants: carriage return, line
// feed, the local and the caller's erase sequences and the attribute reset.
void SetTerminalConstants();
void SplitCallerName();
void CapitaliseName(std::string& name);

}  // namespace tunx

#pragma once

// F9: the local mirror of the caller's screen.
namespace tunx {

// Switches the mirror on ("SNOOP ON" on row 24 and the status line; what the caller already
// has is not redrawn) or off (the local screen is cleared). Nothing reaches the caller;
// in local mode nothing happens.
void ToggleSnoop();

}  // namespace tunx

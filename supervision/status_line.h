#pragma once

// The sysop's status line on the bottom row of the local screen, and F9's mirror of the
// caller's screen (snoop) that shows it.
namespace tunx {

// Writes the caller's name, the hot-key legend and the time the call began on row 25, in
// light cyan on blue, and leaves the local cursor where it was, so that later output never
// writes over it.
void DrawStatusLine();

// F9: switches the mirror on ("SNOOP ON" on row 24 and the status line; what the caller
// already has is not redrawn) or off (the local screen is cleared). Nothing reaches the
// caller; in local mode nothing happens.
void ToggleSnoop();

}  // namespace tunx

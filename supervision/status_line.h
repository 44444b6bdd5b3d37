#pragma once

// The sysop's status line on the bottom row of the local screen.
namespace tunx {

// Writes the caller's name, the hot-key legend and the time the call began on row 25, in
// light cyan on blue, and leaves the local cursor where it was, so that later output never
// writes over it.
void DrawStatusLine();

}  // namespace tunx

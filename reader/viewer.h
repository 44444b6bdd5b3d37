#pragma once

namespace tunx {

// Shows the text file viewFileName page by page; returns to the start of the main menu.
void ViewTextFile();
// Closes the viewer's text file when one is open.
void CloseViewedFile();

}  // namespace tunx

#pragma once

namespace tunx {

// Shows the text file viewFileName page by page; returns to the start of the main menu.
void ViewTextFile();

}  // namespace tunx

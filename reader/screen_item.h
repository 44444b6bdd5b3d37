#pragma once

#include <string>

// The reader's screens are drawn item by item: the item's colours with bright, an empty
// line that carries the colour change, then the text at its place.
namespace tunx {

// Sets the foreground (and the background) with bright and writes the empty line.
void StartItem(int fg);
void StartItem(int fg, int bg);
// Writes the text at row and column with a line end; PromptAt leaves the cursor after it.
void WriteAt(int row, int col, const std::string& text);
void PromptAt(int row, int col, const std::string& text);

}  // namespace tunx

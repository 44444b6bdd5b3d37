#pragma once

#include <string>

// The BBS's drop file: the reader its name chooses, which opens it as its first step (the
// link set-up closes it); its handle is kept in the door's state.
namespace tunx {

// Runs the reader that the last three characters of dropFilePath choose. Never returns.
[[noreturn]] void DispatchDropFile();

// Opens dropFilePath for reading, which must be a regular file; returns the handle.
int OpenDropFile();
int DropFile();
// Closes the drop file when it is still open.
void CloseDropFile();

// The line-oriented drop files, read a whole line at a time; a file that ends too soon
// fails the read, and with it the reader's stage.
std::string NextDropLine();
void SkipDropLines(int count);
// Sets callerName from a name line: "Sysop" alone is the sysop, and three blanks make sure
// the name split finds one.
void TakeCallerNameLine(const std::string& line);

}  // namespace tunx

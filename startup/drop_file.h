#pragma once

// The BBS's drop file: a reader opens it as its first step and the link set-up closes it,
// so its handle lives here where both reach it.
namespace tunx {

// Opens dropFilePath for reading, which must be a regular file; returns the handle.
int OpenDropFile();
int DropFile();
// Closes the drop file when it is still open.
void CloseDropFile();

}  // namespace tunx

#include "startup/drop_file.h"

#include "startup/door.h"

namespace tunx {

int OpenDropFile() {
  DoorState& door = Door();
  door.dropFile = Host().files.OpenInput(door.dropFilePath, InputKind::kRegularFile);
  return door.dropFile;
}

int DropFile() { return Door().dropFile; }

void CloseDropFile() {
  int& handle = Door().dropFile;
  // An exit path may already have closed every file.
  if (handle != 0 && Host().files.IsOpen(handle)) Host().files.Close(handle);
  handle = 0;
}

std::string NextDropLine() { return Host().files.ReadLine(DropFile()); }

void SkipDropLines(int count) {
  for (int i = 0; i < count; ++i) NextDropLine();
}

void TakeCallerNameLine(const std::string& line) {
  DoorState& door = Door();
  door.callerName = line == "Sysop" ? "SYSOP" : line;
  door.callerName += "   ";
}

}  // namespace tunx

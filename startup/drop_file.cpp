#include "startup/drop_file.h"

#include "startup/door.h"

namespace tunx {
namespace {
int theHandle = 0;
}  // namespace

int OpenDropFile() {
  theHandle = Host().files.OpenInput(Door().dropFilePath, InputKind::kRegularFile);
  return theHandle;
}

int DropFile() { return theHandle; }

void CloseDropFile() {
  // An exit path may already have closed every file.
  if (theHandle != 0 && Host().files.IsOpen(theHandle)) Host().files.Close(theHandle);
  theHandle = 0;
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

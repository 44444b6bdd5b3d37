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

}  // namespace tunx

/*
 * Chooses a reader from the end of the drop file's path and gives the readers shared access to the
 * file. A reader calls OpenDropFile first, then takes lines strictly in order; SetUpLink closes
 * the file. Handle and progress live in DoorState, so one drop file is open at a time.
 */
#include "startup/drop_file.h"

#include <string>
#include <string_view>

#include "startup/callinfo_drop_file.h"
#include "startup/door.h"
#include "startup/door32_drop_file.h"
#include "startup/dorinfo_drop_file.h"
#include "startup/message_file_record.h"
#include "startup/sys_drop_file.h"

namespace tunx {
namespace {

struct ReaderRow {
  std::string_view upper;
  std::string_view lower;
  void (*read)();
};

// Tried in order. Only the all-upper-case and all-lower-case suffixes match.
constexpr ReaderRow kReaders[] = {
    {"SYS", "sys", ReadSysDropFile},
    {"BBS", "bbs", ReadCallInfo},
    {"DEF", "def", ReadDorInfo},
};

}  // namespace

void DispatchDropFile() {
  const std::string& path = Door().dropFilePath;
  // Must precede the table: DOOR32.SYS also ends in SYS and would get the DOOR.SYS reader.
  if (IsDoor32DropFile(path)) ReadDoor32DropFile();
  const std::string_view suffix =
      path.size() < 3 ? std::string_view(path) : std::string_view(path).substr(path.size() - 3);
  for (const ReaderRow& row : kReaders) {
    if (suffix == row.upper || suffix == row.lower) row.read();
  }
  // Any other name, "Sys" and "Def" included, is the RBBS message file.
  ReadMessageRecord();
}

int OpenDropFile(const DropFileKind& kind) {
  DoorState& door = Door();
  door.dropFileKind = kind.name;
  door.dropFileLines = kind.lines;
  door.startupReading = StartupReading::kDropFile;
  door.startupReadCount = 0;
  // Kind and count are set before opening, so a failed open is already reported against this file.
  door.dropFile = Host().files.OpenInput(door.dropFilePath, InputKind::kRegularFile);
  return door.dropFile;
}

int DropFile() { return Door().dropFile; }

void CloseDropFile() {
  int& handle = Door().dropFile;
  // An exit path may already have closed every file.
  if (handle != 0 && Host().files.IsOpen(handle)) Host().files.Close(handle);
  handle = 0;
  Door().startupReading = StartupReading::kNothing;
}

std::string NextDropLine() {
  std::string line = Host().files.ReadLine(DropFile());
  ++Door().startupReadCount;
  return line;
}

void SkipDropLines(int count) {
  for (int i = 0; i < count; ++i) NextDropLine();
}

void TakeCallerNameLine(const std::string& line) {
  DoorState& door = Door();
  // CallerIsSysop compares with "SYSOP" exactly; "SYSOP" plus three blanks splits into "SYSOP" and
  // an empty last name.
  door.callerName = line == "Sysop" ? "SYSOP" : line;
  door.callerName += "   ";
}

}  // namespace tunx

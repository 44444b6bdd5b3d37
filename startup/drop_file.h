#pragma once

#include <string>
#include <string_view>

// The BBS's drop file: the reader its name chooses, which opens it as its first step (the
// link set-up closes it); its handle is kept in the door's state.
namespace tunx {

// Runs the reader that the last three characters of dropFilePath choose. Never returns.
[[noreturn]] void DispatchDropFile();

// A drop file's kind as the sysop knows it, and the lines its reader needs (0 for the
// message file, which is read by records).
struct DropFileKind {
  std::string_view name;
  int lines;
};
inline constexpr DropFileKind kDoorSysKind{"DOOR.SYS", 31};
inline constexpr DropFileKind kDoor32SysKind{"DOOR32.SYS", 11};
inline constexpr DropFileKind kCallInfoKind{"CALLINFO.BBS", 31};
inline constexpr DropFileKind kDorInfoKind{"DORINFOx.DEF", 12};
inline constexpr DropFileKind kMessageFileKind{"RBBS message", 0};

// Opens dropFilePath for reading, which must be a regular file, as a drop file of `kind`;
// returns the handle.
int OpenDropFile(const DropFileKind& kind);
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

#pragma once

#include <string>
#include <vector>

#include "support/temp_folder.h"

// A temporary door directory: DOOR.DEF, the BBS's drop file and the review files, removed
// with everything in it when the folder goes away.
namespace tunx::e2e {

struct DoorDef {
  std::string sysopFirstName = "Hal";
  std::string sysopLastName = "Vantrose";
  std::string dropFilePath = "PCBOARD.SYS";
  std::string comPort = "COM1";
  std::string bbsName = "Night Owl BBS";
  std::string inactivityMinutes = "5";
  std::string minutesAllowed = "60";
  // The items written, one a line; fewer than seven make a short file.
  std::vector<std::string> Items() const;
};

// The lines of a .SYS drop file that the door reads; every other line is filler.
struct SysDropFile {
  std::string speed = "19200";       // line 2
  std::string dataBits = "8";        // line 3
  std::string callerName = "JOHN DOE";  // line 10
  std::string graphics = "GR";       // line 20
  int lineCount = 31;
};

class DoorFolder : public support::TempFolder {
 public:
  DoorFolder() : TempFolder("tunx-door") {}

  // Lines joined with CR LF after each, as DOS text files are.
  void WriteLines(const std::string& name, const std::vector<std::string>& lines) const;
  void WriteDoorDef(const DoorDef& def) const;
  void WriteSysDropFile(const SysDropFile& sys, const std::string& name = "PCBOARD.SYS") const;
};

// Lines "<tag> line N" padded with dots to `width` characters, N from 1 to count.
std::vector<std::string> NumberedLines(const std::string& tag, int count, std::size_t width = 0);

}  // namespace tunx::e2e

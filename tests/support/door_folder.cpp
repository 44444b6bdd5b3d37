/*
 * Builds the text files that a door reads from its folder. Each writer turns its data into a list
 * of lines and passes it to WriteLines, so CR LF is added in one place.
 */
#include "support/door_folder.h"

#include <string>
#include <vector>

namespace tunx::e2e {

// The values go out without labels, so their order here is what tells the reader which is which.
std::vector<std::string> DoorDef::Items() const {
  return {sysopFirstName, sysopLastName, dropFilePath, comPort,
          bbsName,        inactivityMinutes, minutesAllowed};
}

void DoorFolder::WriteLines(const std::string& name, const std::vector<std::string>& lines) const {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  Write(name, bytes);
}

void DoorFolder::WriteDoorDef(const DoorDef& def) const { WriteLines("DOOR.DEF", def.Items()); }

void DoorFolder::WriteSysDropFile(const SysDropFile& sys, const std::string& name) const {
  std::vector<std::string> lines;
  // Counting from 1 keeps the cases equal to the file's line numbers. With lineCount 10 the file
  // ends at callerName and has no graphics line.
  for (int n = 1; n <= sys.lineCount; ++n) {
    switch (n) {
      case 2: lines.push_back(sys.speed); break;
      case 3: lines.push_back(sys.dataBits); break;
      case 10: lines.push_back(sys.callerName); break;
      case 20: lines.push_back(sys.graphics); break;
      default: lines.push_back("FILLER " + std::to_string(n)); break;
    }
  }
  WriteLines(name, lines);
}

std::vector<std::string> NumberedLines(const std::string& tag, int count, std::size_t width) {
  std::vector<std::string> lines;
  for (int n = 1; n <= count; ++n) {
    std::string line = tag + " line " + std::to_string(n);
    if (line.size() < width) line.append(width - line.size(), '.');
    lines.push_back(line);
  }
  return lines;
}

}  // namespace tunx::e2e

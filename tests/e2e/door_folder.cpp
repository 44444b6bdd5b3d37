/*
 * Gives a test its own temporary directory and writes a door's files into it. The DOOR.DEF and
 * drop-file writers build lists of lines, which pass through WriteLines to Write. The destructor
 * deletes the directory.
 */
#include "e2e/door_folder.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tunx::e2e {

// The order is the line order of DOOR.DEF, whose lines carry no field names.
std::vector<std::string> DoorDef::Items() const {
  return {sysopFirstName, sysopLastName, dropFilePath, comPort,
          bbsName,        inactivityMinutes, minutesAllowed};
}

DoorFolder::DoorFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tunx-door-XXXXXX").string();
  // mkdtemp replaces the X's in pattern's own buffer, so the real path exists only afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

DoorFolder::~DoorFolder() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

void DoorFolder::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + PathOf(name));
}

void DoorFolder::WriteLines(const std::string& name, const std::vector<std::string>& lines) const {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  Write(name, bytes);
}

void DoorFolder::WriteDoorDef(const DoorDef& def) const { WriteLines("DOOR.DEF", def.Items()); }

void DoorFolder::WriteSysDropFile(const SysDropFile& sys, const std::string& name) const {
  std::vector<std::string> lines;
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

bool DoorFolder::Exists(const std::string& name) const {
  return std::filesystem::exists(PathOf(name));
}

// A file that cannot be opened reads as an empty string.
std::string DoorFolder::Read(const std::string& name) const {
  std::ifstream in(PathOf(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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

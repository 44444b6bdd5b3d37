#pragma once

#include <optional>
#include <string>
#include <vector>

// What the program is asked to do: be the door for a call (the BBS's command tail, which
// never begins with "--"), check the door's folder for one, or one of its other options.
namespace tunx {

struct ProgramMode {
  enum class Kind { kDoor, kCheck, kHelp, kVersion, kAttachConsole, kListConsoles, kWrongUse };
  Kind kind = Kind::kDoor;
  int node = 0;
  // kWrongUse: what was wrong.
  std::string wrong;
};

// From the arguments after the program's name.
ProgramMode ChooseMode(const std::vector<std::string>& args);

// Runs an option of the program's own (help, version, the console client) and gives its
// exit status; nothing when the program is to be the door or to check its folder.
std::optional<int> RunOption(const ProgramMode& mode);

}  // namespace tunx

#pragma once

#include <optional>
#include <string>
#include <vector>

// What the program is asked to do: be the door for a call (the BBS's command tail, which
// never begins with "--"), or one of its options.
namespace tunx {

struct ProgramMode {
  enum class Kind { kDoor, kHelp, kVersion, kAttachConsole, kListConsoles, kWrongUse };
  Kind kind = Kind::kDoor;
  int node = 0;
  // kWrongUse: what was wrong.
  std::string wrong;
};

ProgramMode ChooseMode(const std::vector<std::string>& args);

// Runs an option and gives its exit status; nothing when the program is to be the door.
std::optional<int> RunOption(int argc, char** argv);

}  // namespace tunx

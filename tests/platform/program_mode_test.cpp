/*
 * Checks how ChooseMode sorts the command line by its first argument: two dashes there make an
 * option, and anything else, even no argument, runs the door.
 */
#include "platform/program_mode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tunx::testing {
namespace {

// A later "--help" is part of the tail, and --check accepts a tail of its own. --console lists
// when alone and attaches when given one number; other uses are wrong.
TEST(ProgramMode, OptionsBeginWithTwoDashesAndAllElseIsTheTail) {
  using Kind = ProgramMode::Kind;
  struct {
    std::vector<std::string> args;
    Kind kind;
    int node;
  } cases[] = {
      {{}, Kind::kDoor, 0},
      {{"1"}, Kind::kDoor, 0},
      {{"2", "/C=19200"}, Kind::kDoor, 0},
      {{"-h"}, Kind::kDoor, 0},
      {{"1", "--help"}, Kind::kDoor, 0},
      {{"--check"}, Kind::kCheck, 0},
      {{"--check", "2", "/C=19200"}, Kind::kCheck, 0},
      {{"--help"}, Kind::kHelp, 0},
      {{"--version"}, Kind::kVersion, 0},
      {{"--console"}, Kind::kListConsoles, 0},
      {{"--console", "7"}, Kind::kAttachConsole, 7},
      {{"--console", "0"}, Kind::kAttachConsole, 0},
      {{"--console", "x"}, Kind::kWrongUse, 0},
      {{"--console", "1", "2"}, Kind::kWrongUse, 0},
      {{"--help", "me"}, Kind::kWrongUse, 0},
      {{"--nonsense"}, Kind::kWrongUse, 0},
  };
  for (const auto& c : cases) {
    const ProgramMode mode = ChooseMode(c.args);
    std::string joined;
    for (const std::string& arg : c.args) joined += arg + " ";
    EXPECT_EQ(mode.kind, c.kind) << joined;
    // A node of 0 is both the default and a node to attach to, so only kind tells them apart.
    EXPECT_EQ(mode.node, c.node) << joined;
    EXPECT_EQ(mode.wrong.empty(), c.kind != Kind::kWrongUse) << joined;
  }
}

}  // namespace
}  // namespace tunx::testing

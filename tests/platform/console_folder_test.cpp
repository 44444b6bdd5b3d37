/*
 * Checks where the consoles' sockets live, how node numbers are read, and who may use them. The
 * rules that need no disk are run from tables of inputs and results, with user ids and variables
 * passed in, so the real environment has no say. Only the test that prepares a folder touches the
 * disk, inside a temporary folder.
 */
#include "platform/console/console_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "support/temp_folder.h"

namespace tunx::testing {
namespace {

// TUNX_CONSOLE_DIR is taken as it is, XDG_RUNTIME_DIR gets "/tunx" added, and TMPDIR, or else
// /tmp, gets "/tunx-" and the uid. An empty variable counts as unset, and a slash at the end is
// dropped.
TEST(ConsoleFolder, FollowsTheVariablesInTurn) {
  struct {
    std::map<std::string, std::string> env;
    const char* folder;
  } cases[] = {
      {{}, "/tmp/tunx-1001"},
      {{{"TMPDIR", "/var/tmp/"}}, "/var/tmp/tunx-1001"},
      {{{"TMPDIR", ""}}, "/tmp/tunx-1001"},
      {{{"XDG_RUNTIME_DIR", "/run/user/1001"}, {"TMPDIR", "/var/tmp"}}, "/run/user/1001/tunx"},
      {{{"TUNX_CONSOLE_DIR", "/srv/bbs/consoles/"}, {"XDG_RUNTIME_DIR", "/run/user/1001"}},
       "/srv/bbs/consoles"},
      {{{"TUNX_CONSOLE_DIR", ""}, {"XDG_RUNTIME_DIR", ""}}, "/tmp/tunx-1001"},
  };
  for (const auto& c : cases) {
    // Answers as getenv does, with a null pointer for a variable that is not set.
    const auto env = [&](const char* name) -> const char* {
      const auto found = c.env.find(name);
      return found == c.env.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(ConsoleFolder(env, 1001), c.folder);
  }
  EXPECT_EQ(ConsoleSocketPath("/tmp/tunx-1001", 3), "/tmp/tunx-1001/node3.sock");
}

// As tmux: a missing folder is made for the door's user alone; one that is not a folder,
// is another user's or is open to others is refused, with the reason.
// The listing finds the nodes by the names of their sockets, and takes nothing else in
// the folder (the locks, a number too long for a node, other files) for one.
TEST(ConsoleFolder, ASocketsNameGivesItsNode) {
  // Six digits are the most a name may hold: 999999 is a node and 1000000 is not. Leading zeros
  // are allowed, so "node007.sock" is node 7.
  struct {
    const char* name;
    std::optional<int> node;
  } cases[] = {
      {"node1.sock", 1},           {"node007.sock", 7},      {"node999999.sock", 999999},
      {"node1000000.sock", {}},    {"node.sock", {}},        {"node-1.sock", {}},
      {"node+1.sock", {}},         {"node 1.sock", {}},      {"node1x.sock", {}},
      {"node1.lock", {}},          {"node1.sock.old", {}},   {"xnode1.sock", {}},
      {"Node1.sock", {}},          {".", {}},                {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(NodeOfSocketName(c.name), c.node) << c.name;
  // The name that is built must also be read back, or a listing would miss the door's own socket.
  const std::string path = ConsoleSocketPath("/tmp/tunx-1001", 42);
  EXPECT_EQ(NodeOfSocketName(path.substr(path.rfind('/') + 1)), 42) << path;
}

// An empty result means the folder can be used; otherwise the text is the reason for refusing it.
TEST(ConsoleFolder, IsMadeOrRefused) {
  const support::TempFolder base("tunx-console-folder");
  const std::string made = base.PathOf("made");
  EXPECT_EQ(PrepareConsoleFolder(made, geteuid()), "");
  struct stat info {};
  ASSERT_EQ(stat(made.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(PrepareConsoleFolder(made, geteuid()), "") << "used again as it is";

  const std::string open = base.PathOf("open");
  ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
  // The umask can take bits from the mode given to mkdir, but not from chmod, so the 755 in the
  // message is certain.
  chmod(open.c_str(), 0755);
  EXPECT_EQ(PrepareConsoleFolder(open, geteuid()),
            "the console folder " + open + " is open to other users (mode 755); make it 700");

  std::ofstream(base.PathOf("file")) << "x";
  EXPECT_EQ(PrepareConsoleFolder(base.PathOf("file"), geteuid()),
            "the console folder " + base.PathOf("file") + " is not a folder");

  // Asking for a uid one above the real one plays another user's folder without needing root to
  // change the owner.
  EXPECT_EQ(PrepareConsoleFolder(made, geteuid() + 1),
            "the console folder " + made + " belongs to uid " + std::to_string(geteuid()) +
                ", not to this door's uid " + std::to_string(geteuid() + 1));

  // The link's target was accepted above, so the refusal is for the link itself.
  const std::string link = base.PathOf("link");
  ASSERT_EQ(symlink(made.c_str(), link.c_str()), 0);
  EXPECT_EQ(PrepareConsoleFolder(link, geteuid()), "the console folder " + link + " is not a folder")
      << "a link is not followed";

  // Only the last folder of a path is made, not its missing parents.
  EXPECT_NE(PrepareConsoleFolder(base.PathOf("no/such/parent"), geteuid()).find("cannot be made"),
            std::string::npos);
}

// Root may attach to any door, but {1001, 0} shows that the reverse does not hold: an ordinary
// user may not attach to root's.
TEST(ConsoleFolder, OnlyTheDoorsUserOrRootMayAttach) {
  struct {
    uid_t peer;
    uid_t door;
    bool may;
  } cases[] = {{1001, 1001, true}, {0, 1001, true}, {0, 0, true}, {1002, 1001, false},
               {1001, 0, false}, {65534, 1001, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(PeerMayAttach(c.peer, c.door), c.may) << c.peer << " to " << c.door;
  }
  EXPECT_EQ(RefusalText(1002, 1001, 4),
            "node 4 refuses the console: you are uid 1002, and only the door's own user "
            "(uid 1001) or root may attach");
}

// Leading blanks are skipped and digits read up to the first other character, so "3 /C=19200"
// gives 3. No number in front gives 0, and one too large is held at 999999, the highest node a
// socket's name can carry.
TEST(ConsoleFolder, TheNodeIsTheNumberTheTailLeadsWith) {
  struct {
    const char* tail;
    int node;
  } cases[] = {{"", 0},      {"1", 1},    {"  12 /C", 12}, {"3 /C=19200", 3},
               {"/C", 0},    {"x7", 0},   {"007", 7},      {"99999999999", 999999}};
  for (const auto& c : cases) EXPECT_EQ(NodeOfCommandTail(c.tail), c.node) << c.tail;
}

}  // namespace
}  // namespace tunx::testing

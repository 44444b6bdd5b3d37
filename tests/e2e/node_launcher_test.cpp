#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "e2e/door_call_fixture.h"
#include "support/loopback_listener.h"

// The per-node launcher, as a BBS that starts every node's doors from one directory runs
// it: each node in a directory of its own, whose DOOR.DEF names that node's drop file.
namespace tunx::e2e {
namespace {

using support::LoopbackListener;

constexpr int kErrorStatus = 4;

class NodeLauncher : public DoorCallTest {
 protected:
  // The door's home: the door, the shared DOOR.DEF (its drop file is each node's own) and
  // a review file; the BBS writes each node's drop file in a folder of its own.
  void SetUp() override {
    std::filesystem::create_symlink(TUNX_BINARY, folder.PathOf("tunx"));
    def.comPort = "STDIO";
    def.dropFilePath = "NOT-A-NODE.SYS";
    folder.WriteDoorDef(def);
    folder.WriteLines("TUNX1.TXT", review);
    std::filesystem::create_directories(folder.PathOf("bbs/drop,a/node1"));
    std::filesystem::create_directories(folder.PathOf("bbs/drop/node2"));
  }

  // Runs the launcher with these arguments in the home, the caller on pipes.
  void Run(const std::vector<std::string>& args, std::vector<std::string> environment = {}) {
    DoorLaunch launch;
    launch.line = CallerLine::kStdioPipes;
    launch.binary = TUNX_NODE_LAUNCHER;
    launch.args = args;
    launch.environment = std::move(environment);
    Launch(launch);
  }

  // Sets up the node and waits for the launcher to finish.
  void SetUpNode(const std::string& node, const std::string& dropFile) {
    Run({"--setup", node, dropFile});
    ASSERT_EQ(door->AwaitExit(), 0) << door->Report();
  }

  const std::vector<std::string> review = NumberedLines("TUNX1", 3);
};

// Two nodes set up; node 2's caller makes a whole visit with node 2's drop file, a 52-line
// DOOR.SYS, and reads the review of the home through the node's link.
TEST_F(NodeLauncher, EachNodeRunsInItsOwnDirectoryWithItsOwnDropFile) {
  ASSERT_NO_FATAL_FAILURE(SetUpNode("1", folder.PathOf("bbs/drop,a/node1/DOOR.SYS")));
  ASSERT_NO_FATAL_FAILURE(SetUpNode("2", folder.PathOf("bbs/drop/node2/DOOR.SYS")));
  SysDropFile dropFile;
  dropFile.lineCount = 52;
  folder.WriteSysDropFile(dropFile, "bbs/drop/node2/DOOR.SYS");
  Run({"2"});
  CallerBytes expected(true);
  ASSERT_NO_FATAL_FAILURE(ReachMenu(expected));
  ASSERT_NO_FATAL_FAILURE(ReadOnePageReview("1", review, expected));
  ReturnToBbs(expected, def.bbsName);
  // The nodes share one error log and one call log.
  EXPECT_TRUE(std::filesystem::is_symlink(folder.PathOf("node2/ERRORS.DOR")));
  EXPECT_TRUE(folder.Exists("ERRORS.DOR"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder.PathOf("node2/TUNX.LOG")));
  EXPECT_NE(folder.Read("TUNX.LOG").find("\tnode=2\t"), std::string::npos);

  // Node 1's DOOR.DEF names node 1's drop file, the comma in its path kept: the BBS has
  // not written it, and the report names it whole. This time the door is the one
  // installed on the PATH.
  std::filesystem::remove(folder.PathOf("tunx"));
  const std::string installed = std::filesystem::path(TUNX_BINARY).parent_path().string();
  Run({"1"}, {"PATH=" + installed + ":/usr/bin:/bin"});
  EXPECT_EQ(door->AwaitExit(), kErrorStatus) << door->Report();
  EXPECT_NE(door->ErrorOutput().find("ERROR WITH PCBoard.SYS FILE: " +
                                     folder.PathOf("bbs/drop,a/node1/DOOR.SYS")),
            std::string::npos)
      << door->Report();
  const std::string log = folder.Read("TUNX.LOG");
  EXPECT_NE(log.find("\tnode=1\t"), std::string::npos) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
}

// A BBS that offers the caller at a TCP port of its own passes the port on (ENiGMA½'s
// {srvPort}): the COM port that the node's DOOR.DEF names leads there.
TEST_F(NodeLauncher, APortFromTheBbsIsWhereTheNodesDoorMeetsTheCaller) {
  // Item 4 must be a COM port for the launcher to lead it anywhere.
  ASSERT_NO_FATAL_FAILURE(SetUpNode("2", folder.PathOf("bbs/drop/node2/DOOR.SYS")));
  Run({"--port", "2323", "2"});
  EXPECT_EQ(door->AwaitExit(), kErrorStatus) << door->Report();
  EXPECT_NE(door->ErrorOutput().find("tunx-node: --port needs a COMn port as item 4 of "),
            std::string::npos)
      << door->Report();

  def.comPort = "COM1";
  folder.WriteDoorDef(def);
  ASSERT_NO_FATAL_FAILURE(SetUpNode("1", folder.PathOf("bbs/drop,a/node1/DOOR.SYS")));
  folder.WriteSysDropFile(SysDropFile(), "bbs/drop,a/node1/DOOR.SYS");
  LoopbackListener bbs;
  ASSERT_TRUE(bbs.Listening()) << "cannot listen on the loopback interface";
  DoorLaunch launch;
  launch.line = CallerLine::kTcpPort;
  launch.binary = TUNX_NODE_LAUNCHER;
  launch.args = {"--port", std::to_string(bbs.Port()), "1"};
  launch.tcpListener = bbs.Fd();
  Launch(launch);
  CallerBytes expected(true);
  ASSERT_NO_FATAL_FAILURE(ReachMenu(expected));
  ASSERT_NO_FATAL_FAILURE(ReadOnePageReview("1", review, expected));
  ReturnToBbs(expected, def.bbsName);
}

// A node number from the BBS names a directory: anything but a number from 1 is refused,
// as is a node nobody set up, with a report and the door's status for a failed start.
TEST_F(NodeLauncher, RefusesNodesThatAreNoNumberOrNotSetUp) {
  const std::vector<std::vector<std::string>> refused = {
      {"../node1"}, {"0"}, {"01"}, {"x"}, {""}, {}, {"3"}, {"--setup", "/tmp", "X.SYS"},
      {"--port"}, {"--port", "x", "3"}, {"--port", "", "3"}, {"--port", "2323", "3"}};
  for (const auto& args : refused) {
    const std::string shown = args.empty() ? "no arguments" : args.front();
    Run(args);
    EXPECT_EQ(door->AwaitExit(), kErrorStatus) << shown << door->Report();
    EXPECT_NE(door->ErrorOutput().find("tunx-node: "), std::string::npos) << shown;
    EXPECT_EQ(door->Received(), "") << shown;
  }
  EXPECT_FALSE(folder.Exists("node3"));
}

}  // namespace
}  // namespace tunx::e2e

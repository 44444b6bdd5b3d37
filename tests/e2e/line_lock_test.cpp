#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "e2e/door_call_fixture.h"
#include "support/uucp_lock_file.h"

// The UUCP lock a door takes on its serial device, as the other programs on the machine
// take it, and gives back however the call ends.
namespace tunx::e2e {
namespace {

constexpr int kErrorStatus = 4;

std::string LockFileOf(const std::string& device) {
  char* real = realpath(device.c_str(), nullptr);
  const std::string name = std::filesystem::path(real != nullptr ? real : device).filename();
  free(real);
  const std::string folder = std::filesystem::is_directory("/run/lock") ? "/run/lock" : "/var/lock";
  return folder + "/LCK.." + name;
}

class LineLock : public DoorCallTest {
 protected:
  // A call on the serial pseudo-terminal, up to the title's prompt, and the lock it holds.
  void StartCall() {
    Start();
    door->AwaitCallerText("(Q)UIT");
    lockFile = LockFileOf(door->CallerSlavePath());
  }

  std::string lockFile;
};

// A second door for the same line finds it locked, and tells the sysop by whom.
TEST_F(LineLock, ASecondDoorOnTheLineSaysWhichProgramHasIt) {
  ASSERT_NO_THROW(StartCall()) << door->Report();
  EXPECT_EQ(support::LockFileText(lockFile), support::HdbPid(door->Pid()));
  DoorLaunch second;
  second.line = CallerLine::kStdioPipes;
  second.environment = {"TUNX_COM1=" + door->CallerSlavePath()};
  DoorRun other(folder.Path(), second);
  EXPECT_EQ(other.AwaitExit(), kErrorStatus) << other.Report();
  EXPECT_EQ(other.ErrorOutput(), "tunx: ERRROR WITH RBBS's MESSAGE FILE PCBOARD.SYS\ntunx: " +
                                     door->CallerSlavePath() +
                                     ": in use by another program (pid " +
                                     std::to_string(door->Pid()) + ")\n");
  EXPECT_EQ(support::LockFileText(lockFile), support::HdbPid(door->Pid())) << "the first door keeps its lock";

  second.args = {"--check"};
  DoorRun check(folder.Path(), second);
  EXPECT_EQ(check.AwaitExit(), kErrorStatus) << check.Report();
  EXPECT_NE(check.Received().find("\nERRROR WITH RBBS's MESSAGE FILE PCBOARD.SYS\n" +
                                  door->CallerSlavePath() + ": in use by another program (pid " +
                                  std::to_string(door->Pid()) + ")\na call would not start\n"),
            std::string::npos)
      << check.Received();
  EXPECT_FALSE(door->Ended());
}

// A door that was killed (or a machine that stopped) leaves its lock behind, naming a
// process that has gone: the next call on the line takes it over.
TEST_F(LineLock, AStaleLockIsTakenOver) {
  PtyPair line(25, 80);
  const std::string file = LockFileOf(line.SlavePath());
  const pid_t gone = support::GonePid();
  std::ofstream(file) << support::HdbPid(gone);
  folder.WriteDoorDef(def);
  folder.WriteSysDropFile(sys);
  DoorLaunch launch;
  launch.line = CallerLine::kStdioPipes;
  launch.environment = {"TUNX_COM1=" + line.SlavePath()};
  DoorRun next(folder.Path(), launch);
  // The door's first bytes on the line: it is open, and locked.
  ASSERT_NE(line.ReadAtFarSide(1, kPatience.count()), "") << next.Report();
  EXPECT_EQ(support::LockFileText(file), support::HdbPid(next.Pid()));
  kill(next.Pid(), SIGTERM);
  next.AwaitExit();
  EXPECT_FALSE(std::filesystem::exists(file));
}

struct EndCase {
  const char* name;
  std::function<void(DoorRun&)> end;
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class LockGivenBack : public LineLock, public ::testing::WithParamInterface<EndCase> {};

TEST_P(LockGivenBack, HoweverTheCallEnds) {
  ASSERT_NO_THROW(StartCall()) << door->Report();
  ASSERT_EQ(support::LockFileText(lockFile), support::HdbPid(door->Pid()));
  GetParam().end(*door);
  ASSERT_TRUE(door->AwaitExit().has_value()) << door->Report();
  EXPECT_FALSE(std::filesystem::exists(lockFile)) << door->Report();
}

INSTANTIATE_TEST_SUITE_P(
    Ends, LockGivenBack,
    ::testing::Values(
        EndCase{"ReturnToTheBbs",
                [](DoorRun& door) {
                  door.Send("c\r");
                  door.AwaitCallerText(" SELECT A NUMBER ->");
                  door.Send("20\r");
                }},
        EndCase{"HangUp", [](DoorRun& door) { door.HangUp(); }},
        EndCase{"StopSignal", [](DoorRun& door) { kill(door.Pid(), SIGTERM); }},
        EndCase{"HangUpSignal", [](DoorRun& door) { kill(door.Pid(), SIGHUP); }},
        // The sysop's F8 with 0 minutes: the time limit ends the call.
        EndCase{"TimeLimit", [](DoorRun& door) {
                  door.Type("\x1b[19~");
                  door.AwaitConsoleText("forced off?");
                  door.Type("0\r");
                }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tunx::e2e

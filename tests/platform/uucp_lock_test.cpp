#include "platform/line/uucp_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/pty_pair.h"
#include "support/temp_folder.h"
#include "support/uucp_lock_file.h"

namespace tunx::testing {
namespace {

using support::GonePid;
using support::HdbPid;
using support::PtyPair;

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A real device (a pseudo-terminal), whose lock lives in the machine's lock folder.
class UucpLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lockFile = UucpLockPath(pty.SlavePath());
    if (lockFile.empty()) GTEST_SKIP() << "no /run/lock or /var/lock on this machine";
    std::filesystem::remove(lockFile);
  }
  void TearDown() override {
    if (!lockFile.empty()) std::filesystem::remove(lockFile);
  }

  PtyPair pty{25, 80};
  std::string lockFile;
};

TEST_F(UucpLockTest, IsTheDevicesNameInTheLockFolderHoldingThePidAsTenCharacters) {
  const std::string name = std::filesystem::path(pty.SlavePath()).filename();
  EXPECT_TRUE(lockFile == "/run/lock/LCK.." + name || lockFile == "/var/lock/LCK.." + name);
  UucpLock lock;
  ASSERT_EQ(lock.Take(pty.SlavePath()), 0);
  EXPECT_EQ(support::LockFileText(lockFile), HdbPid(getpid()));
  EXPECT_EQ(UucpLockHolder(pty.SlavePath()), std::nullopt) << "this process's own is no other's";
  // Nothing is left of the lock made under another name first.
  const std::string folder = std::filesystem::path(lockFile).parent_path();
  EXPECT_FALSE(std::filesystem::exists(folder + "/LTMP." + std::to_string(getpid())));
  lock.Release();
  EXPECT_FALSE(std::filesystem::exists(lockFile));
}

// A link to the device is locked by the device's own name, as the other programs lock it.
TEST_F(UucpLockTest, FollowsALinkToTheDevice) {
  support::TempFolder folder("tunx-lock");
  std::filesystem::create_symlink(pty.SlavePath(), folder.PathOf("modem"));
  UucpLock lock;
  ASSERT_EQ(lock.Take(folder.PathOf("modem")), 0);
  EXPECT_EQ(support::LockFileText(lockFile), HdbPid(getpid()));
}

struct HeldCase {
  const char* name;
  std::string contents;
  pid_t holder;  // 0: a lock that names no pid that can be read
};

class HeldLock : public UucpLockTest, public ::testing::WithParamInterface<HeldCase> {};

// A live holder keeps its lock: by the ten-character pid, or the binary one the oldest
// programs write; a lock with no pid to read is left to the sysop.
TEST_P(HeldLock, IsNotTaken) {
  Write(lockFile, GetParam().contents);
  UucpLock lock;
  EXPECT_EQ(lock.Take(pty.SlavePath()), EBUSY);
  EXPECT_EQ(lock.Holder(), GetParam().holder);
  EXPECT_EQ(lock.Path(), lockFile);
  EXPECT_EQ(UucpLockHolder(pty.SlavePath()), GetParam().holder);
  lock.Release();
  EXPECT_EQ(support::LockFileText(lockFile), GetParam().contents) << "another's lock stays as it is";
}

const int kInitPid = 1;

INSTANTIATE_TEST_SUITE_P(
    Holders, HeldLock,
    ::testing::Values(HeldCase{"TenCharacters", HdbPid(kInitPid), kInitPid},
                      HeldCase{"Binary", std::string(reinterpret_cast<const char*>(&kInitPid), 4),
                               kInitPid},
                      HeldCase{"NoPid", "garbage\n", 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct NotALockFileCase {
  const char* name;
  // Puts it under the lock's name; `elsewhere` is a free path outside the lock folder.
  void (*make)(const std::string& lockFile, const std::string& elsewhere);
};

class NotALockFile : public UucpLockTest, public ::testing::WithParamInterface<NotALockFileCase> {};

// The lock folder is open to every user: what is left under the lock's name that is not a
// regular file is a lock with no pid to read. It is found at once (the open of a FIFO
// would wait for a writer) and stays, even a link to a lock whose holder has gone.
TEST_P(NotALockFile, IsHeldWithoutWaitingAndStays) {
  support::TempFolder folder("tunx-lock");
  GetParam().make(lockFile, folder.PathOf("elsewhere"));
  const std::filesystem::file_type type = std::filesystem::symlink_status(lockFile).type();
  alarm(10);  // a wait in the open ends the test here
  UucpLock lock;
  EXPECT_EQ(lock.Take(pty.SlavePath()), EBUSY);
  EXPECT_EQ(lock.Holder(), 0);
  EXPECT_EQ(UucpLockHolder(pty.SlavePath()), 0);
  alarm(0);
  EXPECT_EQ(std::filesystem::symlink_status(lockFile).type(), type);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NotALockFile,
    ::testing::Values(
        NotALockFileCase{"Fifo",
                         [](const std::string& lockFile, const std::string&) {
                           ASSERT_EQ(mkfifo(lockFile.c_str(), 0644), 0);
                         }},
        NotALockFileCase{"LinkToAStaleLock",
                         [](const std::string& lockFile, const std::string& elsewhere) {
                           Write(elsewhere, HdbPid(GonePid()));
                           std::filesystem::create_symlink(elsewhere, lockFile);
                         }},
        NotALockFileCase{"LinkToNothing",
                         [](const std::string& lockFile, const std::string& elsewhere) {
                           std::filesystem::create_symlink(elsewhere, lockFile);
                         }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UucpLockTest, AStaleLockIsTakenOver) {
  Write(lockFile, HdbPid(GonePid()));
  EXPECT_EQ(UucpLockHolder(pty.SlavePath()), std::nullopt);
  UucpLock lock;
  ASSERT_EQ(lock.Take(pty.SlavePath()), 0);
  EXPECT_EQ(support::LockFileText(lockFile), HdbPid(getpid()));
}

// Another program that wrongly took the lock over keeps it when the door lets its own go.
TEST_F(UucpLockTest, ReleasingLeavesALockThatIsNoLongerOurs) {
  UucpLock lock;
  ASSERT_EQ(lock.Take(pty.SlavePath()), 0);
  Write(lockFile, HdbPid(kInitPid));
  lock.Release();
  EXPECT_EQ(support::LockFileText(lockFile), HdbPid(kInitPid));
}

TEST(UucpLockPathTest, IsEmptyForADeviceThatIsNotThere) {
  EXPECT_EQ(UucpLockPath("/dev/no-such-tty"), "");
  UucpLock lock;
  EXPECT_EQ(lock.Take("/dev/no-such-tty"), 0) << "the open that follows says what is wrong";
}

}  // namespace
}  // namespace tunx::testing

#include "platform/line/real_serial_line.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "line_test_support.h"
#include "platform/line/uucp_lock.h"
#include "platform/real_clock.h"
#include "support/loopback_listener.h"
#include "support/terminal_mode.h"
#include "support/unique_fd.h"
#include "support/uucp_lock_file.h"

// What the door's check says of the line DOOR.DEF names, on the real lines: a device is
// opened and let go again, a socket is looked at, and a TCP port and the door's standard
// input and output are only named.
namespace tunx::testing {
namespace {

using ::testing::IsEmpty;
using support::LoopbackListener;
using support::UniqueFd;
using Millis = std::chrono::milliseconds;

const std::string kNotAPortName = "not a port name (COMn, STDIO, TELNET or a device path)";

struct ProbeCase {
  const char* name;
  std::string openText;
  bool opens;
  std::string what;
};

// The slave of the fixture's pseudo-terminal is COM1.
class LineProbeTest : public ::testing::Test {
 protected:
  void ExpectProbe(const ProbeCase& c) const {
    SCOPED_TRACE(c.name);
    const LineProbe probe = line.Probe(c.openText);
    EXPECT_EQ(probe.opens, c.opens);
    EXPECT_EQ(probe.what, c.what);
  }

  PtyPair pty;
  ErrorRecord errors;
  RealClock clock;
  RealSerialLine line{clock};
};

// One end of a connected pair of sockets of the type; the other end goes to otherEnd.
UniqueFd SocketPairEnd(int type, UniqueFd& otherEnd) {
  int fds[2] = {-1, -1};
  if (socketpair(AF_UNIX, type | SOCK_CLOEXEC, 0, fds) != 0) return UniqueFd();
  otherEnd.Reset(fds[1]);
  return UniqueFd(fds[0]);
}

std::string Descriptor(int fd) { return std::to_string(fd); }

TEST_F(LineProbeTest, SaysWhatEachKindOfLineIsAndWhetherItWouldOpen) {
  const std::string slave = pty.SlavePath();
  // A pseudo-terminal whose slave is still locked refuses its open with EIO, as the device
  // file of a serial port without a UART does.
  const UniqueFd master(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  ASSERT_TRUE(master.IsOpen());
  const std::string locked = ptsname(master.Get());

  UniqueFd caller;
  UniqueFd datagramPeer;
  const UniqueFd bbsSocket = SocketPairEnd(SOCK_STREAM, caller);
  const UniqueFd datagram = SocketPairEnd(SOCK_DGRAM, datagramPeer);
  ASSERT_TRUE(bbsSocket.IsOpen() && datagram.IsOpen());
  const Pipe pipe;
  LoopbackListener bbs;
  ASSERT_TRUE(bbs.Listening());
  const int noDescriptor = 999;
  ASSERT_EQ(fcntl(noDescriptor, F_GETFD), -1);
  const std::string tcp = "127.0.0.1:" + std::to_string(bbs.Port());
  const EnvironmentVariable com2("TUNX_COM2", "tcp:" + tcp);
  const std::string socket = Descriptor(bbsSocket.Get());

  const ProbeCase cases[] = {
      {"a device that opens", "COM1: 19200,N,8,1,CS,DS,CD", true,
       "the device " + slave + ", which opens"},
      {"a device by its path", slave + ": 2400,E,7,1", true,
       "the device " + slave + ", which opens"},
      {"no such device", "/nonexistent/ttyS0: 2400,N,8,1", false,
       "/nonexistent/ttyS0: no such device"},
      {"not a serial device", "/dev/null: 2400,N,8,1", false, "/dev/null: not a serial device"},
      {"no device behind the file", locked + ": 2400,N,8,1", false,
       locked + ": no device answers there"},
      {"settings the line refuses", "COM1: 2400,O,8,1", false,
       "COM1: refuses the line settings \" 2400,O,8,1\""},
      {"an option the line refuses", "COM1: 2400,N,8,1,XON", false,
       "COM1: refuses the line settings \" 2400,N,8,1,XON\""},
      {"not a port name", "LPT1: 2400,N,8,1", false, "LPT1: " + kNotAPortName},
      {"no port name", "COM1 2400,N,8,1", false, "the port: " + kNotAPortName},
      {"standard input and output", "STDIO: 2400,N,8,1", true,
       "the door's standard input and output"},
      {"a telnet caller on standard input and output", "TELNET: 2400,N,8,1", true,
       "a telnet caller on the door's standard input and output"},
      {"standard input and output with settings it refuses", "STDIO: 2400,N,6,1", false,
       "STDIO: refuses the line settings \" 2400,N,6,1\""},
      {"the BBS's socket", "SOCKET" + socket + ": 38400,N,8,1,CS,DS,CD", true,
       "the BBS's socket, descriptor " + socket},
      // A socket has no speed, parity or data bits to refuse.
      {"the BBS's socket, whatever the settings", "SOCKET" + socket + ": 2400,O,6,1", true,
       "the BBS's socket, descriptor " + socket},
      {"a pipe", "SOCKET" + Descriptor(pipe.ReadEnd()) + ": 38400,N,8,1", false,
       "descriptor " + Descriptor(pipe.ReadEnd()) + ": not an open socket"},
      {"a socket that listens", "SOCKET" + Descriptor(bbs.Fd()) + ": 38400,N,8,1", false,
       "descriptor " + Descriptor(bbs.Fd()) + ": not an open socket"},
      {"a datagram socket", "SOCKET" + Descriptor(datagram.Get()) + ": 38400,N,8,1", false,
       "descriptor " + Descriptor(datagram.Get()) + ": not an open socket"},
      {"no descriptor", "SOCKET" + Descriptor(noDescriptor) + ": 38400,N,8,1", false,
       "descriptor " + Descriptor(noDescriptor) + ": not an open socket"},
      {"the BBS's TCP port", "COM2: 38400,N,8,1,CS,DS,CD", true,
       "a connection to the BBS's TCP port " + tcp},
      {"the BBS's TCP port, whatever the settings", "COM2: 2400,O,6,1", true,
       "a connection to the BBS's TCP port " + tcp},
  };
  for (const ProbeCase& c : cases) ExpectProbe(c);
  // The port takes one connection, the caller's.
  EXPECT_FALSE(UniqueFd(bbs.Accept(Millis(0))).IsOpen()) << "the probe connected to the port";
  EXPECT_THAT(errors.Codes(), IsEmpty()) << "a probe reports nothing to the door's error trap";
}

// A program other than the test, alive until the end of the test.
class OtherProgram {
 public:
  OtherProgram() : pid_(fork()) {
    if (pid_ == 0) {
      pause();
      _exit(0);
    }
  }
  ~OtherProgram() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_;
};

struct HolderCase {
  const char* name;
  // Takes the device as another program would; a descriptor to keep open while probing.
  std::function<UniqueFd()> take;
  bool opens;
  std::string what;
};

// Another program holds the device by the UUCP lock the serial programs take, or by a flock
// of its own; a lock whose program has gone holds nothing.
TEST_F(LineProbeTest, ADeviceAnotherProgramHoldsIsInUse) {
  const std::string slave = pty.SlavePath();
  const std::string lockFile = UucpLockPath(slave);
  if (lockFile.empty()) GTEST_SKIP() << "no /run/lock or /var/lock on this machine";
  const OtherProgram other;
  ASSERT_GT(other.Pid(), 0);
  const auto writeLock = [&lockFile](const std::string& text) {
    return [&lockFile, text] {
      std::ofstream(lockFile, std::ios::binary | std::ios::trunc) << text;
      return UniqueFd();
    };
  };
  const HolderCase cases[] = {
      {"a lock that names a program", writeLock(support::HdbPid(other.Pid())), false,
       slave + ": in use by another program (pid " + std::to_string(other.Pid()) + ")"},
      {"a lock that names no pid", writeLock("LOCKED\n"), false,
       slave + ": in use by another program (lock file " + lockFile + ")"},
      {"a lock whose program has gone", writeLock(support::HdbPid(support::GonePid())), true,
       "the device " + slave + ", which opens"},
      {"a flock without a lock file",
       [&slave] {
         UniqueFd held(open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
         if (flock(held.Get(), LOCK_EX | LOCK_NB) != 0) held.Close();
         return held;
       },
       false, slave + ": in use by another program"},
  };
  for (const HolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(lockFile);
    const UniqueFd held = c.take();
    const LineProbe probe = line.Probe("COM1: 19200,N,8,1");
    EXPECT_EQ(probe.opens, c.opens);
    EXPECT_EQ(probe.what, c.what);
  }
  std::filesystem::remove(lockFile);
  EXPECT_THAT(errors.Codes(), IsEmpty());
}

// The probe asks the device only for its settings: it takes no lock and leaves the
// settings as the line had them, and the call's own open then finds the device free.
TEST_F(LineProbeTest, ProbingADeviceLeavesItAsItWas) {
  const std::string lockFile = UucpLockPath(pty.SlavePath());
  termios before{};
  ASSERT_EQ(tcgetattr(pty.Slave(), &before), 0);
  ASSERT_TRUE(line.Probe("COM1: 2400,E,7,1,CS,DS,CD").opens);
  termios after{};
  ASSERT_EQ(tcgetattr(pty.Slave(), &after), 0);
  support::ExpectSameMode(after, before);
  if (!lockFile.empty()) {
    EXPECT_FALSE(std::filesystem::exists(lockFile)) << "the probe left a lock";
  }
  line.Open("COM1: 2400,E,7,1,CS,DS,CD");
  EXPECT_TRUE(line.IsOpen());
  EXPECT_THAT(errors.Codes(), IsEmpty());
}

}  // namespace
}  // namespace tunx::testing

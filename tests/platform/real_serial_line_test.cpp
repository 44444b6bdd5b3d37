#include "platform/line/real_serial_line.h"

#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include "line_test_support.h"
#include "platform/error_report.h"
#include "support/child_process.h"
#include "support/line_rate.h"
#include "support/terminal_mode.h"

namespace tunx::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class RealSerialLineTest : public ::testing::Test {
 protected:
  termios FarSideMode() const {
    termios mode{};
    tcgetattr(pty.Slave(), &mode);
    return mode;
  }
  // What a line may hold from its last user: every setting the door must change.
  void SpoilFarSideMode() const {
    termios mode = FarSideMode();
    mode.c_cflag |= HUPCL | CRTSCTS;
    mode.c_cflag &= ~CLOCAL;
    mode.c_iflag |= IXON | IXOFF;
    mode.c_lflag |= ICANON | ECHO | ISIG;
    mode.c_oflag |= OPOST;
    tcsetattr(pty.Slave(), TCSANOW, &mode);
  }

  PtyPair pty;
  ErrorRecord errors;
  RealClock clock;
  RealSerialLine line{clock};
};

struct SettingsCase {
  const char* openText;
  speed_t speed;
  bool sevenBits;
};

// A pseudo-terminal always shows 8 data bits and no parity; what it keeps is checked here,
// the rest in line_settings_test.cpp.
TEST_F(RealSerialLineTest, SetsTheLineAsTheFarSideReadsIt) {
  const SettingsCase cases[] = {
      {"COM1: 2400,E,7,1,CS,DS,CD", B2400, true},
      {"COM1: 19200,N,8,1,CS,DS,CD", B19200, false},
      {"COM1:300,N,8,1", B300, false},
      {"COM1:115200 ,E,7,1,CS0,DS,CD1000", B115200, true},
  };
  for (const SettingsCase& c : cases) {
    SCOPED_TRACE(c.openText);
    SpoilFarSideMode();
    line.Open(c.openText);
    ASSERT_TRUE(line.IsOpen());
    const termios mode = FarSideMode();
    EXPECT_EQ(cfgetospeed(&mode), c.speed);
    EXPECT_EQ(cfgetispeed(&mode), c.speed);
    EXPECT_EQ((mode.c_iflag & ISTRIP) != 0, c.sevenBits);
    EXPECT_EQ(mode.c_cflag & HUPCL, 0u) << "closing must not drop DTR";
    EXPECT_NE(mode.c_cflag & CLOCAL, 0u) << "the carrier is watched by the door itself";
    EXPECT_EQ(mode.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(mode.c_iflag & (IXON | IXOFF), 0u);
    EXPECT_EQ(mode.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(mode.c_oflag & OPOST, 0u);
    line.Close();
  }
  EXPECT_THAT(errors.Codes(), IsEmpty());
}

struct RateCase {
  const char* openText;
  unsigned rate;  // 0: the rate the line had
};

// A caller's speed is never a reason to refuse the call on a line whose speed means
// nothing; a line with modem lines runs at the caller's rate where the driver takes it, as
// a pseudo-terminal does any rate.
TEST_F(RealSerialLineTest, RunsAtTheCallersRateOrKeepsItsOwn) {
  const RateCase cases[] = {
      {"COM1: 14400,N,8,1,CS,DS,CD", 14400}, {"COM1: 28800,N,8,1,CS,DS,CD", 28800},
      {"COM1: 31200,E,7,1,CS,DS,CD", 31200}, {"COM1: 33600,N,8,1,CS,DS,CD", 33600},
      {"COM1: 2400 BAUD,N,8,1", 2400},       {"COM1:  19201 ,N,8,1", 19201},
      {"COM1: FAST,N,8,1", 0},               {"COM1: 0,N,8,1", 0},
      {"COM1:,N,8,1", 0},
  };
  const PlayedModemLines played(TIOCM_CAR | TIOCM_DSR);
  RealSerialLine withModemLines{clock, PlayedModemLines::Read};
  for (RealSerialLine* subject : {&line, &withModemLines}) {
    for (const RateCase& c : cases) {
      SCOPED_TRACE(c.openText);
      termios mode = FarSideMode();
      cfsetspeed(&mode, B9600);
      tcsetattr(pty.Slave(), TCSANOW, &mode);
      subject->Open(c.openText);
      ASSERT_TRUE(subject->IsOpen());
      EXPECT_EQ(subject->HasModemLines(), subject == &withModemLines);
      EXPECT_EQ(support::LineRate(pty.Slave()), c.rate == 0 ? 9600 : c.rate);
      subject->Close();
    }
  }
  EXPECT_THAT(errors.Codes(), IsEmpty());
}

TEST_F(RealSerialLineTest, ASevenBitLineDropsTheParityBitOfWhatArrives) {
  line.Open("COM1: 2400,E,7,1,CS,DS,CD");
  pty.SendFromFarSide("\xC1\x42");
  ASSERT_TRUE(pty.AwaitDoorSide(1000));
  EXPECT_EQ(line.ReadChar(), 'A');
  EXPECT_EQ(line.ReadChar(), 'B');
}

struct FaultCase {
  const char* openText;
  int code;
};

TEST_F(RealSerialLineTest, ReportsEachBadOpenAndStaysClosed) {
  const FaultCase cases[] = {
      {"COM1: 2400,O,8,1", ErrorCode::kIllegalFunctionCall},
      {"COM1: 2400,N,6,1", ErrorCode::kIllegalFunctionCall},
      {"COM1: 2400,N,8,2", ErrorCode::kIllegalFunctionCall},
      {"COM1: 2400,N,8", ErrorCode::kIllegalFunctionCall},
      {"COM1: 2400,N,8,1,XON", ErrorCode::kIllegalFunctionCall},
      {"COM1 2400,N,8,1", ErrorCode::kBadFileNameOrNumber},
      {"COM0: 2400,N,8,1", ErrorCode::kBadFileNameOrNumber},
      {"LPT1: 2400,N,8,1", ErrorCode::kBadFileNameOrNumber},
      {"/nonexistent/ttyS0: 2400,N,8,1", ErrorCode::kFileNotFound},
      // Not a terminal: a fault, never the I/O error the door would pass over.
      {"/dev/null: 2400,N,8,1", ErrorCode::kDeviceFault},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.openText);
    const std::size_t before = errors.Codes().size();
    line.Open(c.openText);
    EXPECT_FALSE(line.IsOpen());
    ASSERT_EQ(errors.Codes().size(), before + 1);
    EXPECT_EQ(errors.Codes().back(), c.code);
  }
}

TEST_F(RealSerialLineTest, ALockedLineCannotBeOpenedAgain) {
  line.Open("COM1: 2400,N,8,1");
  ASSERT_TRUE(line.IsOpen());
  RealSerialLine second{clock};
  second.Open("COM1: 2400,N,8,1");
  EXPECT_FALSE(second.IsOpen());
  line.Open("COM1: 2400,N,8,1");
  EXPECT_TRUE(line.IsOpen());
  EXPECT_THAT(errors.Codes(),
              ElementsAre(ErrorCode::kFileAlreadyOpen, ErrorCode::kFileAlreadyOpen));

  EXPECT_EQ(second.OpenFailure(), pty.SlavePath() + ": in use by another program");
  EXPECT_EQ(line.OpenFailure(), "");

  line.Close();
  second.Open("COM1: 2400,N,8,1");
  EXPECT_TRUE(second.IsOpen()) << "closing gives the lock back";
  EXPECT_EQ(second.OpenFailure(), "");
}

TEST_F(RealSerialLineTest, AFailedOpenNamesTheDeviceAndTheCause) {
  // A pseudo-terminal whose slave is still locked refuses its open with EIO, as the device
  // file of a serial port without a UART does.
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  const std::string locked = ptsname(master);
  const struct {
    std::string openText;
    std::string failure;
  } cases[] = {
      {"/nonexistent/ttyS0: 2400,N,8,1", "/nonexistent/ttyS0: no such device"},
      {"/dev/null: 2400,N,8,1", "/dev/null: not a serial device"},
      {"LPT1: 2400,N,8,1", "LPT1: not a port name (COMn, STDIO, TELNET or a device path)"},
      {locked + ": 2400,N,8,1", locked + ": no device answers there"},
  };
  for (const auto& c : cases) {
    line.Open(c.openText);
    EXPECT_EQ(line.OpenFailure(), c.failure);
  }
  close(master);
}

// A user refused by the device, in a child that is nobody (the test runs as root): a
// device its group may open is opened by joining the group; one only its owner may open
// (mode 0600) needs to be given to a group first, dialout as a rule.
TEST_F(RealSerialLineTest, APermissionRefusedSaysHowTheSysopGivesTheDeviceToTheUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to open the device as another user";
  struct stat device {};
  ASSERT_EQ(fstat(pty.Slave(), &device), 0);
  const group* owner = getgrgid(device.st_gid);
  ASSERT_NE(owner, nullptr);
  const std::string path = pty.SlavePath();
  const struct {
    mode_t mode;
    std::string failure;
  } cases[] = {
      {0660, path + ": permission denied, add the user to the " + owner->gr_name + " group"},
      {0600, path + ": permission denied, only root may open it (mode 0600): give it to the "
                    "dialout group with chgrp dialout " + path + " and chmod 660 " + path +
                    " (or a udev rule), then adduser nobody dialout"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(fchmod(pty.Slave(), c.mode), 0);
    Pipe answer;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      RealSerialLine lineOfNobody{clock};
      if (support::BecomeUser(65534, false)) lineOfNobody.Open("COM1: 2400,N,8,1");
      const std::string failure = lineOfNobody.OpenFailure();
      _exit(write(answer.WriteEnd(), failure.data(), failure.size()) >= 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(answer.ReadAvailable(), c.failure);
  }
  fchmod(pty.Slave(), device.st_mode & 07777);
}

TEST_F(RealSerialLineTest, ALineThatIsNotOpenReports52) {
  line.Write("lost");
  EXPECT_FALSE(line.CharWaiting());
  EXPECT_EQ(line.ReadChar(), '\0');
  line.Close();
  EXPECT_THAT(errors.Codes(), ElementsAre(52, 52, 52));
}

TEST_F(RealSerialLineTest, CarriesBytesBothWaysAndGathersTheEchoWithWhatFollows) {
  line.Open("COM1: 2400,N,8,1");
  line.Write("WELCOME\r\n");
  EXPECT_FALSE(pty.FarSideHasInput()) << "small writes are gathered";
  line.Flush();
  EXPECT_EQ(pty.ReadAtFarSide(9, 1000), "WELCOME\r\n");

  EXPECT_FALSE(line.CharWaiting());
  pty.SendFromFarSide("3\r");
  ASSERT_TRUE(pty.AwaitDoorSide(1000));
  ASSERT_TRUE(line.CharWaiting());
  EXPECT_EQ(line.ReadChar(), '3');
  line.Write("3");
  EXPECT_TRUE(line.CharWaiting());
  EXPECT_EQ(line.ReadChar(), '\r');
  EXPECT_FALSE(line.CharWaiting());
  EXPECT_FALSE(pty.FarSideHasInput()) << "reading delivers nothing by itself";
  line.Write("\r\nPAGE");
  line.DeliverWithoutWaiting();
  EXPECT_EQ(pty.ReadAtFarSide(7, 1000), "3\r\nPAGE") << "the echo leaves with the next output";
  EXPECT_EQ(line.CharsTaken(), 2u);
  EXPECT_THAT(errors.Codes(), IsEmpty());
}

std::string Pattern(std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; bytes.size() < size; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  bytes.resize(size);
  return bytes;
}

// Pieces handed over together behave as one Write each: gathered while short of the
// delivery mark, delivered as soon as they reach it, each one refused on a closed line.
TEST_F(RealSerialLineTest, PiecesHandedOverTogetherAreWrittenOneByOne) {
  const std::string_view refused[] = {"lost", "\r\n"};
  line.WritePieces(refused);
  EXPECT_THAT(errors.Codes(), ElementsAre(52, 52));

  line.Open("COM1: 19200,N,8,1");
  const std::string text = Pattern(4096 - 6);  // with the three pieces after it, the mark exactly
  const std::string_view shortOfTheMark[] = {"\x1b[0m", "", "\r", "\n"};
  line.WritePieces(shortOfTheMark);
  EXPECT_FALSE(pty.FarSideHasInput()) << "small pieces are gathered";
  line.Flush();
  EXPECT_EQ(pty.ReadAtFarSide(6, 1000), "\x1b[0m\r\n");

  const std::string_view toTheMark[] = {text, "\r", "\n", "\x1b[0m"};
  line.WritePieces(toTheMark);
  const std::string received = pty.ReadAtFarSide(text.size() + 6, 1000);
  EXPECT_TRUE(received == text + "\r\n\x1b[0m") << "reaching the mark delivers at once";
  EXPECT_THAT(errors.Codes(), ElementsAre(52, 52));
}

TEST_F(RealSerialLineTest, ALargeOutputToASlowReaderArrivesWholeAndInOrder) {
  const std::string sent = Pattern(100 * 1024);
  line.Open("COM1: 19200,N,8,1");
  std::string received;
  std::thread farSide([&] {
    while (received.size() < sent.size()) {
      const std::string chunk = pty.ReadAtFarSide(512, 2000);
      if (chunk.empty()) return;
      received += chunk;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  for (std::size_t at = 0; at < sent.size(); at += 80) line.Write(sent.substr(at, 80));
  line.Close();
  farSide.join();
  EXPECT_EQ(received.size(), sent.size());
  EXPECT_TRUE(received == sent) << "the bytes arrive in order";
  EXPECT_THAT(errors.Codes(), IsEmpty());
}

TEST_F(RealSerialLineTest, AWriteBlockedOnAFullLineEndsWhenTheFarSideHangsUp) {
  line.Open("COM1: 19200,N,8,1");
  std::thread farSide([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    pty.CloseMaster();
  });
  line.Write(Pattern(1024 * 1024));  // far more than the pty holds; nobody reads it
  farSide.join();
  EXPECT_TRUE(line.HungUp());
  EXPECT_FALSE(line.HasPendingOutput());
  line.Write("more");
  line.Flush();
  EXPECT_THAT(errors.Codes(), ElementsAre(ErrorCode::kDeviceIoError)) << "reported once";
}

// The output deadline the test sets.
std::int64_t deadlineSecond = 0;
std::optional<std::int64_t> TestDeadline() { return deadlineSecond; }

// A caller who reads nothing, or now and then a little, holds the door's output no longer
// than the deadline; what is written after it is dropped at once.
TEST_F(RealSerialLineTest, OutputTheCallerDoesNotTakeGivesWayAtTheDeadline) {
  for (const bool trickles : {false, true}) {
    SCOPED_TRACE(trickles ? "a caller who reads a little now and then" : "nobody reads");
    line.SetOutputDeadline(TestDeadline);
    line.Open("COM1: 19200,N,8,1");
    std::atomic<bool> reading = trickles;
    std::thread farSide([&] {
      while (reading) {
        pty.ReadAtFarSide(1 << 16, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
    deadlineSecond = clock.SecondsOfDay() + 1;
    const auto started = std::chrono::steady_clock::now();
    line.Write(Pattern(16 * 1024 * 1024));  // far more than the pty holds or the caller takes
    const auto gaveWay = std::chrono::steady_clock::now();
    EXPECT_GE(clock.SecondsOfDay(), deadlineSecond) << "gave way before the deadline";
    EXPECT_TRUE(line.Stalled());
    EXPECT_FALSE(line.HungUp()) << "a caller who does not read is still there";
    line.Write(Pattern(64 * 1024));
    line.Flush();
    line.Close();
    reading = false;
    farSide.join();
    const std::chrono::duration<double> waited = gaveWay - started;
    const std::chrono::duration<double> ending = std::chrono::steady_clock::now() - gaveWay;
    EXPECT_LT(waited.count(), 10.0);
    EXPECT_LT(ending.count(), 1.0) << "once stalled, writing and closing wait no more";
    while (!pty.ReadAtFarSide(1 << 16, 0).empty()) {
    }
  }
  EXPECT_THAT(errors.Codes(), IsEmpty()) << "a stall is not a fault of the line";
}

// A caller who stopped reading without hanging up must not hold the door at its end: the
// close gives up on what the line will not take, and the device is free for the next call.
TEST_F(RealSerialLineTest, ClosingALineTheCallerStoppedReadingEndsAndFreesTheDevice) {
  line.Open("COM1: 19200,N,8,1");
  pty.FillTowardsFarSide();
  line.Write("GOODBYE");
  std::future<void> closing = std::async(std::launch::async, [&] { line.Close(); });
  const bool closed = closing.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  if (!closed) pty.CloseMaster();  // lets the close go, so that the test can end
  closing.wait();
  ASSERT_TRUE(closed) << "closing waited for a caller who does not read";
  EXPECT_FALSE(line.IsOpen());
  line.Open("COM1: 19200,N,8,1");
  EXPECT_TRUE(line.IsOpen()) << "the device is free again";
  EXPECT_THAT(errors.Codes(), IsEmpty());
}

struct GiveBackCase {
  const char* name;
  bool modemLines;
  bool callerOnAtClose;
  bool hupclHeldOff;
};

// The device goes back with every setting it had: a pseudo-terminal (a sysop's own
// terminal among them) exactly; a line with modem lines all but the HUPCL that would drop
// DTR under a caller still on it.
TEST_F(RealSerialLineTest, ClosingGivesTheDeviceBackTheSettingsItHad) {
  const GiveBackCase cases[] = {
      {"pty", false, true, false},
      {"modem lines, caller on", true, true, true},
      {"modem lines, carrier lost", true, false, false},
  };
  for (const GiveBackCase& c : cases) {
    SCOPED_TRACE(c.name);
    SpoilFarSideMode();
    termios spoiled = FarSideMode();
    cfsetspeed(&spoiled, B9600);
    spoiled.c_cc[VMIN] = 0;
    spoiled.c_cc[VTIME] = 5;
    tcsetattr(pty.Slave(), TCSANOW, &spoiled);
    const termios before = FarSideMode();
    const PlayedModemLines played(TIOCM_CAR | TIOCM_DSR);
    RealSerialLine subject{clock, c.modemLines ? PlayedModemLines::Read : ReadModemLines};
    subject.Open("COM1: 2400,E,7,1,CS,DS,CD");
    ASSERT_TRUE(subject.IsOpen());
    ASSERT_EQ(subject.HasModemLines(), c.modemLines);
    subject.Write("BYE");
    if (!c.callerOnAtClose) {
      PlayedModemLines::lines = TIOCM_DSR;
      subject.AfterWait(0, 0);
      ASSERT_TRUE(subject.HungUp());
    }
    subject.Close();
    termios expected = before;
    if (c.hupclHeldOff) expected.c_cflag &= ~HUPCL;
    support::ExpectSameMode(FarSideMode(), expected);
    EXPECT_EQ(subject.HupclHeldOff(), c.hupclHeldOff ? pty.SlavePath() : "");
  }
  EXPECT_THAT(errors.Codes(), IsEmpty());
}

TEST_F(RealSerialLineTest, AHangUpEndsTheInput) {
  line.Open("COM1: 2400,N,8,1");
  pty.CloseMaster();
  EXPECT_FALSE(line.CharWaiting());
  EXPECT_TRUE(line.HungUp());
  line.Close();
  EXPECT_THAT(errors.Codes(), IsEmpty()) << "a hang-up is not an error of reading";
}

}  // namespace
}  // namespace tunx::testing

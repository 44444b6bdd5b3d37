#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <filesystem>

#include "platform/error_report.h"
#include "platform/stop_signals.h"
#include "tests/platform/files_fixture.h"

// Devices, FIFOs and links in place of the door's files: nothing may read without end or
// wait for ever.
namespace tunx::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A FIFO in the test folder, with a writer that the test holds open and never writes with.
class SilentFifo {
 public:
  explicit SilentFifo(const std::string& path) {
    if (mkfifo(path.c_str(), 0644) == 0) writer_ = open(path.c_str(), O_RDWR | O_NONBLOCK);
  }
  ~SilentFifo() {
    if (writer_ >= 0) close(writer_);
  }
  SilentFifo(const SilentFifo&) = delete;
  SilentFifo& operator=(const SilentFifo&) = delete;
  bool Ready() const { return writer_ >= 0; }

 private:
  int writer_ = -1;
};

TEST_F(FilesTest, StartUpFilesMustBeRegularFiles) {
  Write("REAL.DEF", "Marla\r\n");
  std::filesystem::create_directory(Path("FOLDER.DEF"));
  std::filesystem::create_symlink("/dev/zero", Path("ZERO.DEF"));
  std::filesystem::create_symlink(Path("REAL.DEF"), Path("LINKED.DEF"));
  const SilentFifo fifo(Path("FIFO.DEF"));
  ASSERT_TRUE(fifo.Ready());
  for (const char* name : {"FOLDER.DEF", "ZERO.DEF", "FIFO.DEF", "/dev/null"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(files_.OpenInput(name, InputKind::kRegularFile), 0);
    EXPECT_THAT(TakeCodes(), ElementsAre(ErrorCode::kFileNotFound));
  }
  const int linked = files_.OpenInput("LINKED.DEF", InputKind::kRegularFile);
  ASSERT_GT(linked, 0);
  EXPECT_EQ(files_.ReadItem(linked), "Marla");
  EXPECT_THAT(TakeCodes(), IsEmpty());
}

TEST_F(FilesTest, AFileThatNeverEndsIsReadInBoundedPieces) {
  std::filesystem::create_symlink("/dev/zero", Path("TUNX1.TXT"));
  const int handle = files_.OpenInput("TUNX1.TXT");
  ASSERT_GT(handle, 0);
  for (int i = 0; i < 100; ++i) {
    ASSERT_FALSE(files_.AtEnd(handle));
    const LinePiece piece = files_.ReadLinePiece(handle);
    EXPECT_EQ(piece.text, std::string(kMaxLineBytes, '\0'));
    EXPECT_FALSE(piece.lineEnds);
  }
  EXPECT_THAT(TakeCodes(), IsEmpty());
}

// Each read runs in a child, so that one that waits or reads for ever fails the test
// instead of hanging it.
TEST_F(FilesTest, AFifoEndsItsTextWhenItsWriterIsSilentOrGone) {
  const SilentFifo silent(Path("SILENT.TXT"));
  ASSERT_TRUE(silent.Ready());
  ASSERT_EQ(mkfifo(Path("NOWRITER.TXT").c_str(), 0644), 0);
  for (const char* name : {"SILENT.TXT", "NOWRITER.TXT"}) {
    SCOPED_TRACE(name);
    const auto status = RunInChild([this, name] {
      const int handle = files_.OpenInput(name);
      const bool ended = handle > 0 && files_.AtEnd(handle);
      files_.ReadLine(handle);
      return ended && TakeCodes() == std::vector<int>{ErrorCode::kInputPastEnd} ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
  }
}

constexpr int kStoppedBy = 40;

// SIGTERM comes from a timer while the child reads /dev/zero.
TEST_F(FilesTest, AStopSignalEndsAReadOfAFileThatNeverEnds) {
  std::filesystem::create_symlink("/dev/zero", Path("ZERO.TXT"));
  for (const bool items : {false, true}) {
    SCOPED_TRACE(items ? "items" : "lines");
    const auto status = RunInChild([&] {
      if (InstallStopSignals([](int signalNumber) { _exit(kStoppedBy + signalNumber); }) != 0) {
        return 1;
      }
      const int handle = files_.OpenInput("ZERO.TXT");
      sigevent event{};
      event.sigev_notify = SIGEV_SIGNAL;
      event.sigev_signo = SIGTERM;
      timer_t timer{};
      const itimerspec soon{{0, 0}, {0, 50'000'000}};
      if (handle == 0 || timer_create(CLOCK_MONOTONIC, &event, &timer) != 0 ||
          timer_settime(timer, 0, &soon, nullptr) != 0) {
        return 1;
      }
      if (items) {
        files_.ReadItem(handle);
      } else {
        files_.ReadLine(handle);
      }
      return 2;
    });
    EXPECT_EQ(status, kStoppedBy + SIGTERM);
  }
}

}  // namespace
}  // namespace tunx::testing

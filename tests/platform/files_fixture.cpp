#include "tests/platform/files_fixture.h"

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "platform/error_report.h"

namespace tunx::testing {
namespace {

std::vector<int> reported;

void Record(int code) { reported.push_back(code); }

std::string MakeFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tunx-files-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

}  // namespace

FilesTest::FilesTest() : folder_(MakeFolder()), files_(folder_) {
  reported.clear();
  SetErrorHandler(Record);
}

FilesTest::~FilesTest() {
  SetErrorHandler(nullptr);
  files_.CloseAll();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::string FilesTest::Path(const std::string& name) const {
  return (std::filesystem::path(folder_) / name).string();
}

void FilesTest::Write(const std::string& name, const std::string& contents) const {
  std::ofstream out(Path(name), std::ios::binary);
  out << contents;
}

std::string FilesTest::Read(const std::string& name) const {
  std::ifstream in(Path(name), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<int> FilesTest::TakeCodes() { return std::exchange(reported, {}); }

std::optional<int> FilesTest::RunInChild(const std::function<int()>& body, int limitMs) {
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) _exit(body());
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  pollfd ended{pidfd, POLLIN, 0};
  const bool inTime = pidfd >= 0 && poll(&ended, 1, limitMs) == 1;
  if (pidfd >= 0) close(pidfd);
  if (!inTime) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  if (!inTime || !WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

}  // namespace tunx::testing

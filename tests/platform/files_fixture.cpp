/*
 * Gives each test an empty list of codes and a handler that fills it, and runs code in a child
 * process under a time limit. The list is shared, so the constructor clears it.
 */
#include "tests/platform/files_fixture.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

#include "platform/error_report.h"

namespace tunx::testing {
namespace {

std::vector<int> reported;

void Record(int code) { reported.push_back(code); }

}  // namespace

FilesTest::FilesTest() : files_(folder_.Path()) {
  reported.clear();
  SetErrorHandler(Record);
}

FilesTest::~FilesTest() {
  SetErrorHandler(nullptr);
  files_.CloseAll();
}

std::vector<int> FilesTest::TakeCodes() { return std::exchange(reported, {}); }

std::optional<int> FilesTest::RunInChild(const std::function<int()>& body, int limitMs) {
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) _exit(body());
  // A pidfd becomes readable when its process ends, so poll can wait for that with a limit.
  // Without one, the child is killed at once and gives no status.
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

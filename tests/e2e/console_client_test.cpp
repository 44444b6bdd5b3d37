#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console/console_folder.h"
#include "support/console_client.h"
#include "support/temp_folder.h"
#include "support/unique_fd.h"

// `tunx --console` against sockets that stand in for a door, to see what the sysop is told
// when the door cannot serve a console.
namespace tunx::e2e {
namespace {

// A socket at `path` that listens as a door's does, closed when it cannot be made.
support::UniqueFd Listen(const std::string& path, int backlog) {
  sockaddr_un address;
  if (!ConsoleSocketAddress(path, address).empty()) return {};
  support::UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(fd.Get(), backlog) != 0) {
    return {};
  }
  return fd;
}

// Connects to `path` without waiting until the listener's queue holds no more; the
// connections that went in, which nobody takes.
std::vector<support::UniqueFd> FillQueue(const std::string& path) {
  sockaddr_un address;
  ConsoleSocketAddress(path, address);
  std::vector<support::UniqueFd> queued;
  for (int tries = 0; tries < 64; ++tries) {
    support::UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      if (errno == EAGAIN) return queued;
      break;
    }
    queued.push_back(std::move(fd));
  }
  ADD_FAILURE() << "the queue of " << path << " did not fill: " << std::strerror(errno);
  return queued;
}

// A door that is stopped or stuck takes no connection; once its queue is full, attaching
// is no answer at once, and the listing leaves the node out, both within the harness's
// patience.
TEST(ConsoleClientAlone, ADoorWhoseQueueIsFullIsNoAnswer) {
  const support::TempFolder consoles("tunx-consoles");
  const std::string path = consoles.PathOf("node7.sock");
  const support::UniqueFd door = Listen(path, 0);
  ASSERT_TRUE(door.IsOpen()) << path;
  const std::vector<support::UniqueFd> queued = FillQueue(path);
  struct {
    const char* what;
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {"attaching", {"--console", "7"}, 1, "tunx: node 7's door does not answer\n"},
      {"the listing", {"--console"}, 0, "no node is running"},
  };
  for (const auto& c : cases) {
    ClientLaunch launch;
    launch.args = c.args;
    launch.consoleDir = consoles.Path();
    const ClientResult result = RunClientToEnd(launch);
    EXPECT_EQ(result.status, c.status) << c.what << ": " << result.output;
    EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
  }
}

}  // namespace
}  // namespace tunx::e2e

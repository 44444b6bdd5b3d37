#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/console/console_folder.h"
#include "platform/console/console_wire.h"
#include "platform/console/local_screen.h"
#include "support/child_process.h"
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

// Plays a door that answers the first console to connect with a blank screen and then
// parts; gives up when none connects within the harness's patience.
void AnswerOnce(int listener) {
  pollfd entry{listener, POLLIN, 0};
  if (poll(&entry, 1, static_cast<int>(kPatience.count())) != 1) return;
  const support::UniqueFd peer(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
  const std::string frame = console_wire::Frame(console_wire::kScreen,
                                                console_wire::ScreenPayload(LocalScreen()));
  (void)!write(peer.Get(), frame.data(), frame.size());
}

bool CanHideTerminalDescriptions() {
  const pid_t pid = fork();
  if (pid == 0) _exit(support::HideTerminalDescriptions() ? 0 : 1);
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && support::ExitStatusOf(status) == 0;
}

// When the console cannot start on what the client was given, after the door has
// answered, the sysop is told why: no terminal, or none of the terminal descriptions
// (the terminal's own, then the stand-ins) there.
TEST(ConsoleClientAlone, SaysWhyTheConsoleCannotStart) {
  const bool canHide = CanHideTerminalDescriptions();
  struct {
    const char* what;
    bool onTerminal;
    bool withoutDescriptions;
    const char* says;
  } cases[] = {
      {"no terminal", false, false,
       "tunx: --console needs a terminal on standard input and output\n"},
      {"no description", true, true,
       "tunx: no terminal description here can draw the console for TERM=xterm; set TERM "
       "to xterm-256color or vt100\r\n"},
  };
  for (const auto& c : cases) {
    if (c.withoutDescriptions && !canHide) continue;
    const support::TempFolder consoles("tunx-consoles");
    const support::UniqueFd listener = Listen(consoles.PathOf("node7.sock"), 1);
    ASSERT_TRUE(listener.IsOpen());
    std::thread door(AnswerOnce, listener.Get());
    ClientLaunch launch;
    launch.args = {"--console", "7"};
    launch.consoleDir = consoles.Path();
    launch.onTerminal = c.onTerminal;
    launch.withoutTerminalDescriptions = c.withoutDescriptions;
    const ClientResult result = RunClientToEnd(launch);
    door.join();
    if (c.withoutDescriptions && result.status == 0) {
      GTEST_SKIP() << "curses here finds terminal descriptions beyond the hidden folders";
    }
    EXPECT_EQ(result.status, 1) << c.what << ": " << result.output;
    EXPECT_NE(result.output.find(c.says), std::string::npos) << c.what << ": " << result.output;
  }
  if (!canHide) {
    GTEST_SKIP() << "no mount namespace here to hide the terminal descriptions in (needs "
                    "root); only the case without a terminal ran";
  }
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

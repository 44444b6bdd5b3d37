#include "platform/line/tcp_connection.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>

#include "platform/error_report.h"
#include "platform/stop_signals.h"
#include "support/unique_fd.h"

namespace tunx::testing {
namespace {

using support::UniqueFd;

// A port on 127.0.0.1 that never answers: its queue of connections is full with one that
// nobody accepts, and the machine drops every connection that comes after it.
class SilentPort {
 public:
  SilentPort() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    auto* any = reinterpret_cast<sockaddr*>(&address);
    listener_.Reset(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (bind(listener_.Get(), any, length) != 0 || listen(listener_.Get(), 0) != 0 ||
        getsockname(listener_.Get(), any, &length) != 0) {
      return;
    }
    queued_.Reset(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (connect(queued_.Get(), any, length) != 0) return;
    pollfd queue{listener_.Get(), POLLIN, 0};
    if (poll(&queue, 1, 2000) != 1) return;
    hostPort_ = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  }

  // Empty when the port could not be set up.
  const std::string& HostPort() const { return hostPort_; }

 private:
  UniqueFd listener_;
  UniqueFd queued_;
  std::string hostPort_;
};

std::size_t OpenDescriptors() {
  const auto entries = std::filesystem::directory_iterator("/proc/self/fd");
  return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
}

TEST(TcpConnectionToASilentPort, GivesUpAtTheLimit) {
  const SilentPort port;
  ASSERT_FALSE(port.HostPort().empty());
  const TcpConnection connection = ConnectTcp(port.HostPort(), 300);
  EXPECT_EQ(connection.fd, -1);
  EXPECT_EQ(connection.errorCode, ErrorCode::kDeviceTimeout);
  EXPECT_EQ(connection.cause, "no answer there");
}

struct StopCase {
  const char* name;
  int afterMs;  // -1: before the call, as one that came while a host name was looked up
};

struct Stopped {
  int signalNumber;
};

class TcpConnectionStop : public ::testing::TestWithParam<StopCase> {
 protected:
  TcpConnectionStop() {
    EXPECT_EQ(InstallStopSignals([](int signalNumber) { throw Stopped{signalNumber}; }), 0);
  }
  ~TcpConnectionStop() override {
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGXFSZ}) {
      std::signal(signalNumber, SIG_DFL);
    }
  }
};

// The stop ends the door from within the wait, as the door's handler does, and leaves
// neither the socket nor the host's addresses behind.
TEST_P(TcpConnectionStop, EndsTheWaitForAnAnswer) {
  const SilentPort port;
  ASSERT_FALSE(port.HostPort().empty());
  const std::size_t descriptors = OpenDescriptors();
  if (GetParam().afterMs < 0) std::raise(SIGTERM);
  std::thread stop([ms = GetParam().afterMs] {
    if (ms < 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    kill(getpid(), SIGTERM);
  });
  int stoppedBy = 0;
  try {
    ConnectTcp(port.HostPort(), 20000);
  } catch (const Stopped& stopped) {
    stoppedBy = stopped.signalNumber;
  }
  stop.join();
  EXPECT_EQ(stoppedBy, SIGTERM);
  EXPECT_EQ(OpenDescriptors(), descriptors);
}

INSTANTIATE_TEST_SUITE_P(Stops, TcpConnectionStop,
                         ::testing::Values(StopCase{"Before", -1}, StopCase{"While", 200}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tunx::testing

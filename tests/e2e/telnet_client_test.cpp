#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include "e2e/door_call_fixture.h"
#include "support/loopback_listener.h"
#include "support/pty_pair.h"
#include "support/terminal_screen.h"

// A caller with Debian's own telnet client, in a terminal, on the loopback interface.
namespace tunx::e2e {
namespace {

using support::LoopbackListener;

constexpr int kRows = 25;
constexpr int kCols = 80;

// `telnet 127.0.0.1 PORT` in a terminal of its own, read through a terminal emulator.
class TelnetClient {
 public:
  explicit TelnetClient(int port)
      : pty_(kRows, kCols), screen_(kRows, kCols, [this](std::string_view answer) {
          if (pty_.Master() >= 0) (void)!write(pty_.Master(), answer.data(), answer.size());
        }) {
    const std::string portText = std::to_string(port);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      setsid();
      ioctl(pty_.Slave(), TIOCSCTTY, 0);
      for (int fd : {0, 1, 2}) dup2(pty_.Slave(), fd);
      closefrom(3);
      char* const envp[] = {const_cast<char*>("TERM=xterm"), const_cast<char*>("PATH=/usr/bin:/bin"),
                            nullptr};
      execle("/usr/bin/telnet", "telnet", "127.0.0.1", portText.c_str(), static_cast<char*>(nullptr),
             envp);
      _exit(127);
    }
    pty_.CloseSlave();
    fcntl(pty_.Master(), F_SETFL, fcntl(pty_.Master(), F_GETFL) | O_NONBLOCK);
  }
  ~TelnetClient() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  TelnetClient(const TelnetClient&) = delete;
  TelnetClient& operator=(const TelnetClient&) = delete;

  int Terminal() const { return pty_.Master(); }
  const TerminalScreen& Screen() const { return screen_; }
  // Takes in what the client has shown.
  void TakeIn() {
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(pty_.Master(), buffer, sizeof buffer);
      if (n <= 0) return;
      screen_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
  }
  // The person at the terminal types.
  void Type(std::string_view keys) const {
    ASSERT_EQ(write(pty_.Master(), keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  // Whether the client has ended by itself.
  bool Ended() {
    if (!ended_) ended_ = waitpid(pid_, nullptr, WNOHANG) == pid_;
    return ended_;
  }

 private:
  PtyPair pty_;
  TerminalScreen screen_;
  pid_t pid_ = -1;
  bool ended_ = false;
};

struct ClientCase {
  const char* name;
  // The telnet port on standard input and output, as inetd or socat hand it over; or a
  // BBS handing over the socket with DOOR32.SYS.
  bool door32;
};

void PrintTo(const ClientCase& c, std::ostream* out) { *out << c.name; }

class TelnetClientCall : public DoorCallTest, public ::testing::WithParamInterface<ClientCase> {
 protected:
  // Waits until the client shows `text`, while the door runs and after it has ended.
  void AwaitShown(std::string_view text) {
    const Clock::time_point deadline = Clock::now() + kPatience;
    while (!client->Screen().Shows(text) && Clock::now() < deadline) {
      if (!door->Ended()) {
        door->Pump(deadline);
        continue;
      }
      pollfd in{client->Terminal(), POLLIN, 0};
      const auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now()).count();
      if (poll(&in, 1, static_cast<int>(std::max<long>(left, 0))) <= 0) break;
      client->TakeIn();
    }
    ASSERT_TRUE(client->Screen().Shows(text))
        << "the telnet client never showed \"" << text << "\"\n"
        << client->Screen().Dump() << door->Report();
  }

  std::unique_ptr<TelnetClient> client;
};

TEST_P(TelnetClientCall, AStockTelnetClientGetsACleanVisit) {
  ASSERT_EQ(access("/usr/bin/telnet", X_OK), 0) << "Debian's telnet client is not installed";
  constexpr int kSocketFd = 4;
  LoopbackListener listener;
  ASSERT_TRUE(listener.Listening()) << "cannot listen on the loopback interface";
  client = std::make_unique<TelnetClient>(listener.Port());
  const int connection = listener.Accept(kPatience);
  ASSERT_GE(connection, 0) << "the telnet client never connected";

  DoorLaunch launch;
  if (GetParam().door32) {
    def.dropFilePath = "DOOR32.SYS";
    folder.WriteLines("DOOR32.SYS", Door32Lines(std::to_string(kSocketFd)));
    launch.line = CallerLine::kSocket;
    launch.socketFd = kSocketFd;
    // The BBS hands over the client's own connection: the door is to speak telnet on it.
    launch.environment = {"TUNX_TELNET=1"};
  } else {
    def.comPort = "TELNET";
    folder.WriteSysDropFile(sys);
    launch.line = CallerLine::kStdioSocket;
  }
  launch.givenSocket = connection;
  folder.WriteDoorDef(def);
  Launch(launch);
  // The door has the connection now; a BBS handing it over keeps its own until the end.
  if (!GetParam().door32) close(connection);
  door->AlsoWatch(client->Terminal(), [this] { client->TakeIn(); });

  ASSERT_NO_FATAL_FAILURE(AwaitShown("PRESS (C)ONTINUE OR (Q)UIT"));
  client->Type("c\r");
  // The first answer is taken: the menu follows.
  ASSERT_NO_FATAL_FAILURE(AwaitShown("SELECT A NUMBER ->"));
  client->Type("20\r");
  ASSERT_NO_FATAL_FAILURE(AwaitShown("Returning to Night Owl BBS"));
  EXPECT_EQ(door->AwaitExit(), 0) << door->Report();
  if (GetParam().door32) close(connection);
  ASSERT_NO_FATAL_FAILURE(AwaitShown("Connection closed by foreign host."));
  // What was typed shows once: the door's echo, and no local echo of the client's.
  const std::string screen = client->Screen().Dump();
  EXPECT_EQ(screen.find("cc"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("2020"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("2200"), std::string::npos) << screen;
}

INSTANTIATE_TEST_SUITE_P(Callers, TelnetClientCall,
                         ::testing::Values(ClientCase{"TelnetPortOnStandardInputAndOutput", false},
                                           ClientCase{"Door32Socket", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tunx::e2e

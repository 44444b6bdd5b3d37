#include "platform/console/console_client.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/console_folder.h"
#include "platform/console/console_wire.h"
#include "platform/console/local_screen.h"
#include "platform/stop_signals.h"

namespace tunx {
namespace {

constexpr int kAnswerMs = 5000;
constexpr int kListAnswerMs = 1000;

void Say(const std::string& text) {
  std::fprintf(stderr, "tunx: %s\n", text.c_str());
  std::fflush(stderr);
}

std::string NoAnswer(int node) {
  return "node " + std::to_string(node) + "'s door does not answer";
}

// A connection to the node's socket; -1, with the reason in `why`, when there is none.
int Connect(int node, std::string& why) {
  const std::string path = ConsoleSocketPath(ConsoleFolder(), node);
  sockaddr_un address;
  if (why = ConsoleSocketAddress(path, address); !why.empty()) return -1;
  // A door that is stopped or stuck takes no connection, and once its queue is full a
  // connect that waited would wait for it for ever: this one fails at once instead.
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    why = std::string("no socket: ") + std::strerror(errno);
    return -1;
  }
  // Connected, it blocks again: the client sends whole messages, waiting for room, and
  // polls for the door's answers.
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      fcntl(fd, F_SETFL, 0) == 0) {
    return fd;
  }
  const int err = errno;
  close(fd);
  const std::string n = std::to_string(node);
  if (err == EAGAIN) {
    why = NoAnswer(node);
  } else if (err == ENOENT) {
    why = "no door offers a console on node " + n + " (nothing at " + path + ")";
  } else if (err == ECONNREFUSED) {
    why = "no door offers a console on node " + n + " (" + path + " is left over from one)";
  } else if (err == EACCES || err == EPERM) {
    why = "node " + n + "'s console at " + path +
          " is not open to you: only the door's own user or root may attach (for example, "
          "sudo -u bbs tunx --console " + n + ")";
  } else {
    why = "node " + n + "'s console at " + path + " cannot be reached: " + std::strerror(err);
  }
  return -1;
}

bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The door's first message, waiting up to `limitMs` for it.
std::optional<console_wire::Message> FirstMessage(int fd, std::string& in, int limitMs) {
  for (;;) {
    if (std::optional<console_wire::Message> message = console_wire::TakeMessage(in)) return message;
    pollfd entry{fd, POLLIN, 0};
    if (poll(&entry, 1, limitMs) <= 0) return std::nullopt;
    // A door that has gone may still have left a whole message; nothing more will come.
    if (!console_wire::ReceiveWaiting(fd, in)) return console_wire::TakeMessage(in);
  }
}

void NoteStop(int) {}

enum class End { kDetached, kCallEnded, kNotice, kTerminalGone, kStopped };

// Passes the sysop's keys to the door until the detach key; false once it was typed.
bool PassKeys(Console& console, int fd) {
  for (;;) {
    const unsigned hotKeys = console.TakeHotKeys();
    if (hotKeys != 0) {
      SendAll(fd, console_wire::Frame(console_wire::kHotKeys, std::string(1, static_cast<char>(hotKeys))));
    }
    const std::optional<std::string> key = console.PollKey();
    if (!key) {
      if (hotKeys == 0) return true;
      continue;
    }
    if (*key == std::string(1, kDetachKey)) return false;
    SendAll(fd, console_wire::Frame(console_wire::kKey, *key));
  }
}

// Shows what the door sent; false, with the notice, when it parts from this console.
bool TakeScreens(std::string& in, LocalScreen& screen, std::string& notice) {
  while (std::optional<console_wire::Message> message = console_wire::TakeMessage(in)) {
    if (message->type == console_wire::kScreen) {
      console_wire::ShowScreenPayload(message->payload, screen);
    } else if (message->type == console_wire::kNotice) {
      notice = message->payload;
      return false;
    }
  }
  return true;
}

End Converse(Console& console, int fd, std::string& in, LocalScreen& screen, std::string& notice) {
  for (;;) {
    console.Flush();
    pollfd fds[3] = {{console.InputFd(), POLLIN, 0}, {fd, POLLIN, 0}, {StopSignalFd(), POLLIN, 0}};
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      return End::kTerminalGone;
    }
    if (fds[2].revents != 0) return End::kStopped;
    if (fds[0].revents != 0) {
      console.Pump();
      if (!PassKeys(console, fd)) return End::kDetached;
      if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return End::kTerminalGone;
    }
    if (fds[1].revents != 0) {
      const bool open = console_wire::ReceiveWaiting(fd, in);
      if (!TakeScreens(in, screen, notice)) return End::kNotice;
      if (!open) return End::kCallEnded;
    }
  }
}

}  // namespace

int AttachConsole(int node) {
  const std::string n = std::to_string(node);
  std::string why;
  const int fd = Connect(node, why);
  if (fd < 0) {
    Say(why);
    return 1;
  }
  std::string in;
  std::optional<console_wire::Message> first;
  // A door that refuses this console may have said so and parted before the request went.
  SendAll(fd, console_wire::Frame(console_wire::kAttach, ""));
  first = FirstMessage(fd, in, kAnswerMs);
  LocalScreen screen;
  if (!first || first->type != console_wire::kScreen ||
      !console_wire::ShowScreenPayload(first->payload, screen)) {
    close(fd);
    Say(first && first->type == console_wire::kNotice ? first->payload : NoAnswer(node));
    return 1;
  }
  if (const int err = InstallStopSignals(NoteStop); err != 0) {
    close(fd);
    Say(std::string("the stop signals cannot be set up: ") + std::strerror(err));
    return 1;
  }
  Console console(screen);
  if (!console.Start()) {
    close(fd);
    // On a terminal, it has no description that can draw the console.
    const std::string& standIn = console.StandInNote();
    Say(!standIn.empty() ? standIn : "--console needs a terminal on standard input and output");
    return 1;
  }
  std::string notice;
  const End end = Converse(console, fd, in, screen, notice);
  console.Stop();
  close(fd);
  if (const std::string& standIn = console.StandInNote(); !standIn.empty()) Say(standIn);
  switch (end) {
    case End::kDetached:
      Say("detached from node " + n + "; the call goes on");
      break;
    case End::kCallEnded:
      // As the door's own console does, the last screen stays readable on the terminal.
      PrintScreenText(screen, stdout);
      std::fflush(stdout);
      Say("the call on node " + n + " has ended");
      break;
    case End::kNotice:
      Say(notice);
      break;
    case End::kTerminalGone:
    case End::kStopped:
      break;
  }
  return 0;
}

int ListConsoles() {
  const std::string folder = ConsoleFolder();
  std::vector<int> nodes;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      if (const std::optional<int> node = NodeOfSocketName(entry->d_name)) nodes.push_back(*node);
    }
    closedir(dir);
  }
  std::sort(nodes.begin(), nodes.end());
  std::vector<std::string> rows;
  for (int node : nodes) {
    std::string why;
    const int fd = Connect(node, why);
    if (fd < 0) continue;
    std::string in;
    std::optional<console_wire::Message> answer;
    SendAll(fd, console_wire::Frame(console_wire::kList, ""));
    answer = FirstMessage(fd, in, kListAnswerMs);
    close(fd);
    if (!answer || answer->type != console_wire::kCall) {
      if (answer && answer->type == console_wire::kNotice) Say(answer->payload);
      continue;
    }
    const std::string& call = answer->payload;
    const std::size_t tab1 = call.find('\t');
    const std::size_t tab2 = call.find('\t', tab1 == std::string::npos ? 0 : tab1 + 1);
    if (tab2 == std::string::npos) continue;
    std::string caller = call.substr(0, tab1);
    std::string since = call.substr(tab1 + 1, tab2 - tab1 - 1);
    const bool attached = call.substr(tab2 + 1) == "1";
    char row[160];
    std::snprintf(row, sizeof row, "%4d  %-24s  %-10s  %s", node,
                  caller.empty() ? "-" : caller.c_str(), since.empty() ? "-" : since.c_str(),
                  attached ? "attached" : "-");
    rows.emplace_back(row);
  }
  if (rows.empty()) {
    std::printf("no node is running (console folder %s)\n", folder.c_str());
    return 0;
  }
  std::printf("NODE  %-24s  %-10s  %s\n", "CALLER", "CALL BEGAN", "CONSOLE");
  for (const std::string& row : rows) std::printf("%s\n", row.c_str());
  return 0;
}

}  // namespace tunx

/*
 * Works out where the console sockets and their lock files live, turns node numbers into file
 * names and back, and decides whether a folder and a connecting user are acceptable. Client and
 * server build the socket path with the same functions, so they meet only when both start from the
 * same folder. Checks that can fail return the reason as text, and an empty string means success.
 * Nothing is kept between calls.
 */
#include "platform/console/console_folder.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace tunx {
namespace {

constexpr std::string_view kNodePrefix = "node";
constexpr std::string_view kSocketEnd = ".sock";
constexpr std::string_view kLockEnd = ".lock";
// Six digits reach at most 999999, which fits an int, so the conversion in NodeNumber cannot
// overflow.
constexpr std::size_t kMostNodeDigits = 6;

std::string NodeFile(const std::string& folder, int node, std::string_view end) {
  return folder + "/" + std::string(kNodePrefix) + std::to_string(node) + std::string(end);
}

bool Set(const char* value) { return value != nullptr && *value != '\0'; }

// The size check keeps a lone "/" from becoming an empty path.
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string ConsoleFolder(const EnvironmentReader& env, uid_t uid) {
  // A variable set to an empty string counts as unset and falls through to the next choice. This
  // folder is used as given, while the later choices add a name of their own.
  if (const char* dir = env("TUNX_CONSOLE_DIR"); Set(dir)) return WithoutTrailingSlash(dir);
  if (const char* runtime = env("XDG_RUNTIME_DIR"); Set(runtime)) {
    return WithoutTrailingSlash(runtime) + "/tunx";
  }
  const char* tmp = env("TMPDIR");
  const std::string base = Set(tmp) ? WithoutTrailingSlash(tmp) : "/tmp";
  return base + "/tunx-" + std::to_string(uid);
}

std::string ConsoleFolder() { return ConsoleFolder(std::getenv, geteuid()); }

std::string ConsoleSocketPath(const std::string& folder, int node) {
  return NodeFile(folder, node, kSocketEnd);
}

std::string ConsoleLockPath(const std::string& folder, int node) {
  return NodeFile(folder, node, kLockEnd);
}

// "node12.sock" gives 12; "node12.lock" and "node.sock" give nothing, the latter because no digits
// remain.
std::optional<int> NodeOfSocketName(std::string_view name) {
  if (!name.starts_with(kNodePrefix) || !name.ends_with(kSocketEnd)) return std::nullopt;
  name.remove_prefix(kNodePrefix.size());
  name.remove_suffix(kSocketEnd.size());
  return NodeNumber(name);
}

std::optional<int> NodeNumber(std::string_view text) {
  if (text.empty() || text.size() > kMostNodeDigits ||
      text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  int node = 0;
  std::from_chars(text.data(), text.data() + text.size(), node);
  return node;
}

std::string ConsoleSocketAddress(const std::string& path, sockaddr_un& address) {
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  // A path that exactly fills sun_path is refused too, because the copy below includes the
  // terminating zero.
  if (path.size() >= sizeof address.sun_path) {
    return "the console socket's path " + path + " is too long";
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return {};
}

std::string PrepareConsoleFolder(const std::string& folder, uid_t uid) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return "the console folder " + folder + " cannot be made: " + std::strerror(errno);
  }
  struct stat info {};
  // mkdir also reports EEXIST for a file or a link, so what is there must still be checked. lstat
  // does not follow a symbolic link, which therefore fails the folder test below.
  if (lstat(folder.c_str(), &info) != 0) {
    return "the console folder " + folder + " cannot be read: " + std::strerror(errno);
  }
  if (!S_ISDIR(info.st_mode)) return "the console folder " + folder + " is not a folder";
  if (info.st_uid != uid) {
    return "the console folder " + folder + " belongs to uid " + std::to_string(info.st_uid) +
           ", not to this door's uid " + std::to_string(uid);
  }
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    return "the console folder " + folder + " is open to other users (mode " +
           std::to_string((info.st_mode >> 6) & 7) + std::to_string((info.st_mode >> 3) & 7) +
           std::to_string(info.st_mode & 7) + "); make it 700";
  }
  return {};
}

bool PeerMayAttach(uid_t peer, uid_t door) { return peer == door || peer == 0; }

std::string RefusalText(uid_t peer, uid_t door, int node) {
  return "node " + std::to_string(node) + " refuses the console: you are uid " +
         std::to_string(peer) + ", and only the door's own user (uid " + std::to_string(door) +
         ") or root may attach";
}

// Unlike NodeNumber, this ignores whatever follows the digits. It stops before a seventh
// significant digit, so "1234567" gives 123456 and the int cannot overflow. An empty or blank tail
// leaves `at` at npos and gives 0.
int NodeOfCommandTail(const std::string& tail) {
  std::size_t at = tail.find_first_not_of(' ');
  int node = 0;
  for (; at < tail.size() && tail[at] >= '0' && tail[at] <= '9'; ++at) {
    if (node > 99'999) return node;
    node = node * 10 + (tail[at] - '0');
  }
  return node;
}

}  // namespace tunx

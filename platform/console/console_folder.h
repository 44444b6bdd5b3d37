#pragma once

#include <sys/types.h>
#include <sys/un.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Where a door without a console terminal offers its console, and who may use it. The
// folder is found as tmux finds its own: $TUNX_CONSOLE_DIR, else $XDG_RUNTIME_DIR/tunx,
// else tunx-<uid> in $TMPDIR or /tmp. It holds one socket per node, node<N>.sock, and
// beside it the door's lock on it, node<N>.lock.
namespace tunx {

// Reads an environment variable; nothing (nullptr) when unset.
using EnvironmentReader = std::function<const char*(const char* name)>;

std::string ConsoleFolder(const EnvironmentReader& env, uid_t uid);
// The folder of the running program's user and environment.
std::string ConsoleFolder();
std::string ConsoleSocketPath(const std::string& folder, int node);
std::string ConsoleLockPath(const std::string& folder, int node);
// The node whose socket has this name in the folder; nothing for any other name.
std::optional<int> NodeOfSocketName(std::string_view name);
// A node number as the sysop gives it: one to six digits and nothing else.
std::optional<int> NodeNumber(std::string_view text);
// Fills `address` with the Unix socket at `path`. Empty when the path fits in one;
// otherwise why not, for the sysop.
std::string ConsoleSocketAddress(const std::string& path, sockaddr_un& address);

// Makes the folder (mode 0700) when it is missing; then, whether it is missing or not,
// makes sure it is a folder of `uid` that nobody else may enter. Empty when it may be
// used; otherwise why not, for the sysop.
std::string PrepareConsoleFolder(const std::string& folder, uid_t uid);

// Whether a console client of `peer` may attach to a door running as `door`: the door's
// own user, or root.
bool PeerMayAttach(uid_t peer, uid_t door);
// The sysop's reason for a refusal.
std::string RefusalText(uid_t peer, uid_t door, int node);

// The node number a command tail leads with (blanks before it skipped), 0 when none.
int NodeOfCommandTail(const std::string& tail);

}  // namespace tunx

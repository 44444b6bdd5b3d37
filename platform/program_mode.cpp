/*
 * Sorts the program's arguments into one ProgramMode, then carries out the modes that need no
 * call. ChooseMode only decides and prints nothing; a mistake travels in its result as kWrongUse
 * with a text. RunOption acts on that result and returns an exit status, or nothing for the door
 * and the check, which are left to whoever called it.
 */
#include "platform/program_mode.h"

#include <cstdio>

#include "platform/console/console_client.h"
#include "platform/console/console_folder.h"

namespace tunx {
namespace {

constexpr const char* kUsage =
    "Usage: tunx [NODE] [/C | /C=SPEED]\n"
    "       tunx --console [N]\n"
    "       tunx --check [TAIL]\n"
    "       tunx --help | --version\n"
    "\n"
    "Without an option, runs the TUNX Reader door for one caller, as a BBS starts it in its\n"
    "door folder; the command tail is the BBS's (node number, forced speed).\n"
    "\n"
    "  --console N     attach this terminal to node N's sysop console: the caller's screen,\n"
    "                  the status line and the hot keys F8, F9 and F10. Ctrl-\\ detaches and\n"
    "                  the call goes on. Run it as the door's user (e.g. sudo -u bbs).\n"
    "  --console       list the running nodes: node, caller, the time the call began and\n"
    "                  whether a console is attached\n"
    "  --check [TAIL]  check a door folder without starting a call\n"
    "  --help          show this help\n"
    "  --version       show the version\n"
    "\n"
    "A door without a terminal of its own offers its console in $TUNX_CONSOLE_DIR, else\n"
    "$XDG_RUNTIME_DIR/tunx, else $TMPDIR/tunx-UID (or /tmp/tunx-UID).\n";

constexpr int kWrongUseStatus = 2;

}  // namespace

ProgramMode ChooseMode(const std::vector<std::string>& args) {
  using Kind = ProgramMode::Kind;
  // Only the first argument can select an option: "5 --help" is still a door's command tail. Past
  // this line args is not empty, so the subtraction for extra cannot wrap.
  if (args.empty() || !args[0].starts_with("--")) return {};
  const std::string& option = args[0];
  const std::size_t extra = args.size() - 1;
  // The rest is the command tail of the call to check.
  if (option == "--check") return {Kind::kCheck, 0, {}};
  if (option == "--help" && extra == 0) return {Kind::kHelp, 0, {}};
  if (option == "--version" && extra == 0) return {Kind::kVersion, 0, {}};
  if (option == "--console" && extra == 0) return {Kind::kListConsoles, 0, {}};
  if (option == "--console") {
    // NodeNumber sees the argument only when there is exactly one; two or more give no node and
    // end in the same wrong-use message as a bad number.
    const std::optional<int> node = extra == 1 ? NodeNumber(args[1]) : std::nullopt;
    if (node) return {Kind::kAttachConsole, *node, {}};
    return {Kind::kWrongUse, 0, "--console takes one node number"};
  }
  // Reached only with extra arguments, since the bare forms have returned above.
  if (option == "--help" || option == "--version") {
    return {Kind::kWrongUse, 0, option + " takes nothing after it"};
  }
  return {Kind::kWrongUse, 0, "unknown option " + option};
}

std::optional<int> RunOption(const ProgramMode& mode) {
  switch (mode.kind) {
    case ProgramMode::Kind::kDoor:
    case ProgramMode::Kind::kCheck:
      return std::nullopt;
    case ProgramMode::Kind::kHelp:
      std::fputs(kUsage, stdout);
      return 0;
    case ProgramMode::Kind::kVersion:
      std::printf("tunx (TUNX Reader) %s\n", TUNX_VERSION);
      return 0;
    case ProgramMode::Kind::kAttachConsole:
      return AttachConsole(mode.node);
    case ProgramMode::Kind::kListConsoles:
      return ListConsoles();
    case ProgramMode::Kind::kWrongUse:
      // The usage goes to standard error here, but to standard output when help was asked for.
      std::fprintf(stderr, "tunx: %s\n%s", mode.wrong.c_str(), kUsage);
      return kWrongUseStatus;
  }
  // Each Kind returns inside the switch, so only a value outside the enum gets here.
  return std::nullopt;
}

}  // namespace tunx

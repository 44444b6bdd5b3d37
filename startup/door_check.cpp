#include "startup/door_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "errors/error_trap.h"
#include "errors/startup_report.h"
#include "platform/blanks.h"
#include "platform/error_report.h"
#include "reader/menu.h"
#include "startup/door.h"
#include "startup/drop_file.h"
#include "startup/link_setup.h"
#include "startup/number_text.h"
#include "startup/start_door.h"
#include "terminal/program_end.h"

namespace tunx {
namespace {

constexpr int kWouldStart = 0;
constexpr int kWouldNotStart = static_cast<int>(ExitStatus::kError);
// A failure that would end the call before it starts, with the lines the sysop would read.
struct CheckStopped {
  std::vector<std::string> lines;
};

// The check's error handler: what the door's trap would report, for every failure but the
// device I/O error it passes over.
void CheckTrap(int code) {
  if (code == ErrorCode::kDeviceIoError) return;
  CheckStopped stop;
  // The stage's report or, before the call could be told, the message of a listed code:
  // what the trap shows first (a logged code shows only its log line, which a check
  // does not write).
  std::string report = StartupReport(code);
  if (report.empty()) report = ListedMessage(code);
  for (std::string line : {std::move(report), StartupCause(code)}) {
    if (!line.empty()) stop.lines.push_back(std::move(line));
  }
  if (stop.lines.empty()) stop.lines.push_back("error " + std::to_string(code) + " at start-up");
  throw stop;
}

class Report {
 public:
  explicit Report(std::FILE* out) : out_(out) {}

  void Found(const std::string& what, const std::string& value) {
    std::fprintf(out_, "%s: %s\n", what.c_str(), value.c_str());
  }
  void Problem(std::string line) { problems_.push_back(std::move(line)); }
  void Warning(const std::string& line) { warnings_.push_back("warning: " + line); }

  // The warnings and problems, each on a line, and the verdict; returns the exit status.
  int End() {
    for (const std::vector<std::string>* lines : {&warnings_, &problems_}) {
      for (const std::string& line : *lines) std::fprintf(out_, "%s\n", line.c_str());
    }
    std::fprintf(out_, "%s\n", problems_.empty() ? "a call would start" : "a call would not start");
    std::fflush(out_);
    return problems_.empty() ? kWouldStart : kWouldNotStart;
  }

 private:
  std::FILE* out_;
  std::vector<std::string> problems_;
  std::vector<std::string> warnings_;
};

void ShowDoorDef(Report& report, const DoorState& door) {
  const std::string items[kDoorDefItems] = {
      door.sysopFirstName, door.sysopLastName, door.dropFilePath,
      door.comPort,        door.bbsName,       door.inactivityMinutes,
      std::string(WithoutBlanks(NumberText(door.minutesAllowed)))};
  for (int item = 1; item <= kDoorDefItems; ++item) {
    report.Found("DOOR.DEF " + DoorDefItem(item), items[item - 1]);
  }
}

// The caller's fields as the call would use them: the name after the sysop's is put in
// and capitalised, the speed with the forced one put in.
void ShowCaller(Report& report, const DoorState& door) {
  const bool sysop = CallerIsSysop();
  std::string first = sysop ? door.sysopFirstName : door.callerFirstName;
  std::string last = sysop ? door.sysopLastName : door.callerLastName;
  CapitaliseName(first);
  CapitaliseName(last);
  report.Found("drop file", door.dropFilePath + " (kind " + std::string(door.dropFileKind) + ")");
  report.Found("caller", first + " " + last + (sysop ? " (the sysop)" : ""));
  report.Found("speed", std::string(WithoutBlanks(door.connectSpeed)));
  const bool eightBits = door.eightBitLine == kEightBitLine;
  report.Found("line settings", std::string(eightBits ? "8 data bits, no parity"
                                                      : "7 data bits, even parity") +
                                    ", 1 stop bit");
  std::string graphics = "plain text";
  if (door.graphicsMode == kGraphicsColor) {
    graphics = "ANSI colour";
  } else if (ColorQuestionAsked()) {
    graphics = "plain text, or colour when the caller answers Y to the colour question";
  }
  report.Found("graphics", graphics);
  report.Found("snoop", door.snoopOn ? "on" : "off");
}

// Local or remote as the link set-up decides it, and the port a remote call opens.
void ShowLine(Report& report, const DoorState& door) {
  if (door.comPort == "COM0") {
    report.Found("call", "local, DOOR.DEF's port is COM0 (local workstation mode)");
    return;
  }
  if (SpeedMakesTheCallLocal()) {
    report.Found("call", "local, the caller's speed is below 1");
    return;
  }
  report.Found("call", CallerIsSysop()
                           ? "remote, or local when the line has no carrier (the sysop)"
                           : "remote");
  const std::string& port = LinePort();
  if (std::string problem = PortNameProblem(port); !problem.empty()) {
    report.Problem(StartupReport(ErrorCode::kBadFileNameOrNumber));
    report.Problem(std::move(problem));
    return;
  }
  const LineProbe probe = Host().line.Probe(port + ":" + door.connectSpeed + door.lineSettings);
  if (probe.opens) {
    report.Found("port", port + ", " + probe.what);
  } else {
    report.Problem(StartupReport(ErrorCode::kDeviceFault));
    report.Problem(probe.what);
  }
}

// The review files the menu offers and the error log: there, and readable or writable.
void ShowFiles(Report& report) {
  Files& files = Host().files;
  const std::string folder = files.Resolve(".");
  const bool folderWritable = access(folder.c_str(), W_OK | X_OK) == 0;
  int present = 0;
  for (const std::string& name : ReviewFileNames()) {
    const std::string path = files.Resolve(name);
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
      report.Warning(name + " is missing: the door makes it empty when a caller chooses it" +
                     (folderWritable ? "" : ", which the folder does not let user " + UserName()));
    } else if (!S_ISREG(info.st_mode) || access(path.c_str(), R_OK) != 0) {
      report.Warning(name + " cannot be read by user " + UserName());
    } else {
      ++present;
    }
  }
  report.Found("review files", std::to_string(present) + " of " +
                                   std::to_string(ReviewFileNames().size()) + " there");
  const std::string log = files.Resolve(kErrorLog);
  struct stat info {};
  const bool logThere = stat(log.c_str(), &info) == 0;
  if (logThere && !S_ISREG(info.st_mode)) {
    // The door appends only to a regular file.
    report.Warning(std::string(kErrorLog) + " cannot be written: not a regular file");
  } else if (logThere ? access(log.c_str(), W_OK) == 0 : folderWritable) {
    report.Found(kErrorLog, logThere ? "writable" : "not there yet, can be made");
  } else {
    report.Warning(std::string(kErrorLog) + " cannot be written by user " + UserName());
  }
}

}  // namespace

int RunCheck(Platform& platform, std::FILE* out) {
  // Kept installed after the check, as the door's own state is for the whole run.
  static DoorState door;
  door = DoorState{};
  InstallDoor(door, platform);
  Report report(out);
  // What start-up says to the sysop while it reads (an item that is no number) is a
  // problem of the folder.
  platform.screen.CopyNotesTo(
      [&report](std::string_view note) { report.Problem(std::string(note)); });
  SetErrorHandler(CheckTrap);
  door.checkOnly = true;
  try {
    ReadStartupFiles();
  } catch (const StartupChecked&) {
    ShowDoorDef(report, door);
    ShowCaller(report, door);
    ShowLine(report, door);
  } catch (const CheckStopped& stop) {
    // DOOR.DEF's items are shown once it has been read whole, never before.
    if (door.startupStage > StartupStage::kConfiguration) ShowDoorDef(report, door);
    for (const std::string& line : stop.lines) report.Problem(line);
  }
  ShowFiles(report);
  platform.files.CloseAll();
  // The copier refers to the report, which ends here.
  platform.screen.CopyNotesTo(nullptr);
  return report.End();
}

}  // namespace tunx

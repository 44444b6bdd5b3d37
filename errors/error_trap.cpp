#include "errors/error_trap.h"

#include <string>
#include <string_view>

#include "errors/startup_report.h"
#include "platform/error_report.h"
#include "reader/menu.h"
#include "startup/door.h"
#include "startup/number_text.h"
#include "terminal/output.h"
#include "terminal/program_end.h"

namespace tunx {
namespace {

// What the trap knows: the failures it reports to the caller, and the start-up stages
// whose failures it reports on the local screen.
enum class AfterError { kMainMenu, kExitWithDtr };

struct ErrorEntry {
  int code;
  std::string_view message;
  bool pagePrompt;
  AfterError next;
};

using enum AfterError;

// The messages are the door's own, " DEVICE TIMEOUT" with its blank in front.
constexpr ErrorEntry kErrorEntries[] = {
    {ErrorCode::kIllegalFunctionCall, "ILLEGAL FUNCTION CALL", true, kExitWithDtr},
    {ErrorCode::kOverflow, "OVERFLOW", false, kExitWithDtr},
    {ErrorCode::kSubscriptOutOfRange, "SUBSCRIPT OUT OF RANGE", false, kExitWithDtr},
    {ErrorCode::kDivisionByZero, "DIVISION BY ZERO", true, kMainMenu},
    {ErrorCode::kDeviceTimeout, " DEVICE TIMEOUT", true, kMainMenu},
    {ErrorCode::kDeviceFault, "DEVICE FAULT", false, kExitWithDtr},
    {ErrorCode::kOutOfPaper, "OUT OF PAPER", true, kMainMenu},
    {ErrorCode::kBadFileNameOrNumber, "BAD FILE NAME OR NUMBER", true, kMainMenu},
    {ErrorCode::kFileNotFound, "FILE NOT FOUND", true, kMainMenu},
    {ErrorCode::kBadFileMode, "BAD FILE MODE", true, kMainMenu},
    {ErrorCode::kFileAlreadyOpen, "FILE ALREADY OPEN", true, kMainMenu},
    {ErrorCode::kFileAlreadyExists, "FILE ALREADY EXISTS", true, kMainMenu},
    {ErrorCode::kPermissionDenied, "PERMISSION DENIED", true, kExitWithDtr},
    {ErrorCode::kDiskNotReady, "DISK NOT READY", true, kMainMenu},
    {ErrorCode::kPathFileAccessError, "PATH/FILE ACCESS ERROR", true, kMainMenu},
    {ErrorCode::kPathNotFound, "PATH NOT FOUND", true, kMainMenu},
};

// The entry of a listed code; nullptr for a code the trap logs.
const ErrorEntry* FindErrorEntry(int code) {
  for (const ErrorEntry& entry : kErrorEntries) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

// Before the link set-up has opened the line or chosen local mode nobody is on the other
// end, and the call's time limit has not started.
bool CallerReachable() { return Door().localMode || Host().line.IsOpen(); }

void ShowLocally(std::string_view text) { Host().screen.Note(text); }

// After the start-up report (or whatever the trap shows before the call has started): the
// line that tells the sysop what to fix.
void ShowStartupCause(int code) {
  if (const std::string cause = StartupCause(code); !cause.empty()) ShowLocally(cause);
}

[[noreturn]] void ReportListed(const ErrorEntry& entry) {
  if (!CallerReachable()) {
    ShowLocally(entry.message);
    ShowStartupCause(entry.code);
    ExitWithDtr();
  }
  Door().ioText = std::string(entry.message);
  SendLine();
  // Quit always leads back to the menu, even where Continue would end the call.
  if (entry.pagePrompt && PagePrompt() == PageAnswer::kQuit) ContinueAtMainMenu();
  if (entry.next == AfterError::kMainMenu) ContinueAtMainMenu();
  ExitWithDtr();
}

std::string LogLine(int code) {
  Clock& clock = Host().clock;
  return "Error >" + NumberText(static_cast<float>(code)) + " File >" + Door().programTitle +
         " Date >" + clock.DateText() + " " + clock.TimeText();
}

// A line the log refuses ends the call all the same; the sysop is told it is missing.
void AppendToLog(const std::string& line) {
  const std::string why = Host().files.AppendLine(kErrorLog, line);
  if (!why.empty()) ShowLocally(std::string(kErrorLog) + ": this line was not logged: " + why);
}

[[noreturn]] void LogAndEnd(int code) {
  const std::string line = LogLine(code);
  if (CallerReachable()) {
    Door().sendText = line;
    try {
      EmitText();
    } catch (const ProgramEnd&) {
      // The time limit or a lost carrier ends the call while the line is shown; the
      // failure is still recorded.
      if (!Door().trapFailed) AppendToLog(line);
      throw;
    }
  } else {
    ShowLocally(line);
    ShowStartupCause(code);
  }
  // Closed first, as every end leaves them; a caller who was on the line is still logged
  // off.
  const bool callerOnLine = Host().line.IsOpen();
  CloseFilesAndLine();
  AppendToLog(line);
  EndProgram(ExitStatus::kError, callerOnLine);
}

}  // namespace

std::string_view ListedMessage(int code) {
  const ErrorEntry* entry = FindErrorEntry(code);
  return entry != nullptr ? entry->message : std::string_view();
}

void ErrorTrap(int code) {
  if (code == ErrorCode::kDeviceIoError) return;
  DoorState& door = Door();
  if (door.trapRunning) {
    door.trapFailed = true;
    EndAsItStands();
  }
  door.trapFailed = false;
  door.lastErrorCode = code;
  const RunningFlag running(door.trapRunning);
  if (const std::string report = StartupReport(code); !report.empty()) {
    ShowLocally(report);
    ShowStartupCause(code);
    ExitWithDtr();
  }
  if (const ErrorEntry* entry = FindErrorEntry(code)) ReportListed(*entry);
  LogAndEnd(code);
}

}  // namespace tunx

/*
 * Turns the state a run leaves behind into one tab-separated line of name=value fields, appends it
 * to the log file and hands the same text to the system log when there is one. The start must be
 * recorded first, since the start text and the minutes are worked out from it; the writer does
 * this itself when it finds no start date. The other values are read from the shared door state
 * only when the line is built, so a run that ended early is described by whatever had been filled
 * in by then.
 */
#include "supervision/call_log.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/blanks.h"
#include "startup/door.h"
#include "startup/link_setup.h"
#include "startup/message_file_record.h"

namespace tunx {
namespace {

constexpr char kCallLog[] = "TUNX.LOG";

// A value stays on its line and in its field whatever it holds.
std::string Clean(std::string_view value) {
  std::string text(value);
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // The cast matters where char is signed: a byte such as 0x82 would be negative, fall below 32
    // and be blanked.
    if (byte < 32 || byte == 127) c = ' ';
  }
  return text;
}

void AddField(std::string& line, std::string_view name, std::string_view value) {
  if (!line.empty()) line += '\t';
  // An empty value still leaves its "name=", so the fixed fields keep their places.
  line.append(name).append("=").append(Clean(value));
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    if (!text.empty()) text += ' ';
    text += name;
  }
  return text;
}

// MM-DD-YYYY and HH:MM:SS as YYYY-MM-DD HH:MM:SS, which sorts.
std::string StartText(const DoorState& door) {
  const std::string& date = door.callStartDate;
  // Only the length is checked; a date of another length goes in unchanged.
  const std::string day =
      date.size() == 10 ? date.substr(6, 4) + "-" + date.substr(0, 2) + "-" + date.substr(3, 2)
                        : date;
  return day + " " + door.callStartTime;
}

std::string NodeText(const DoorState& door) {
  if (!door.nodeGiven) return {};
  // The command line stores the node plus 1, at least 2: node 3 is record 4 and is written as 3.
  // Without a node the record is still 2, so nodeGiven has to be tested first or the log would
  // show node 1.
  return std::to_string(RecordNumber() - 1);
}

// The names the door uses for the caller once the link is set up; the drop file's before.
std::string CallerText(const DoorState& door) {
  const std::string names = door.callerFirstName.empty()
                                ? door.callerName
                                : door.callerFirstName + " " + door.callerLastName;
  return std::string(WithoutBlanks(names, " "));
}

std::string LineText(const DoorState& door) {
  if (door.localMode) return "local";
  return LinePort();
}

// Tenths of a minute from the start; the clock's count goes on past midnight.
std::string MinutesText(const DoorState& door) {
  // A start at second 86390 and an end at 86480 give 90 seconds, written as 1.5.
  const std::int64_t seconds = Host().clock.SecondsOfDay() - door.callStartSecond;
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(seconds) / 60);
  return text;
}

std::string EndText(const DoorState& door, ExitStatus status) {
  switch (status) {
    case ExitStatus::kReturnedToBbs:
      return "back to the BBS";
    case ExitStatus::kCarrierLost:
      return "carrier lost";
    case ExitStatus::kInactivity:
      return "inactivity";
    case ExitStatus::kTimeLimit:
      // Both ends share one exit status; only the flag tells them apart.
      return door.forcedOff ? "forced off by the sysop" : "time limit";
    case ExitStatus::kStopped:
      return door.stopSignal == SIGTERM  ? "stopped by SIGTERM"
             : door.stopSignal == SIGINT ? "stopped by SIGINT"
                                         : "stopped by a signal";
    case ExitStatus::kError:
      break;
  }
  return door.lastErrorCode != 0 ? "error " + std::to_string(door.lastErrorCode) : "error";
}

LogLevel LevelOf(ExitStatus status) {
  if (status == ExitStatus::kError) return LogLevel::kError;
  return status == ExitStatus::kStopped ? LogLevel::kWarning : LogLevel::kInfo;
}

}  // namespace

void StartCallLog() {
  DoorState& door = Door();
  Clock& clock = Host().clock;
  door.callStartSecond = clock.SecondsOfDay();
  door.callStartDate = clock.DateText();
  door.callStartTime = clock.TimeText();
}

std::string CallLogLine(ExitStatus status) {
  const DoorState& door = Door();
  std::string line;
  AddField(line, "start", StartText(door));
  AddField(line, "node", NodeText(door));
  AddField(line, "caller", CallerText(door));
  AddField(line, "line", LineText(door));
  AddField(line, "speed", std::string(WithoutBlanks(door.connectSpeed, " ")));
  AddField(line, "minutes", MinutesText(door));
  AddField(line, "reviews", Joined(door.reviewsRead));
  AddField(line, "created", Joined(door.reviewsCreated));
  AddField(line, "end", EndText(door, status));
  AddField(line, "status", std::to_string(static_cast<int>(status)));
  for (const std::string& note : Host().screen.Notes()) AddField(line, "note", note);
  // Asked before this line is sent, so a problem that arises in sending it cannot appear in it.
  if (const SystemLog* log = Host().systemLog) {
    if (const std::string problem = log->Problem(); !problem.empty()) {
      AddField(line, "note", problem);
    }
  }
  return line;
}

void WriteCallLog(ExitStatus status) {
  // A door stopped before its start was recorded started now.
  if (Door().callStartDate.empty()) StartCallLog();
  try {
    std::string line = CallLogLine(status);
    const std::string why = Host().files.AppendLine(kCallLog, line, "\n");
    if (!why.empty()) {
      const std::string note = std::string(kCallLog) + ": this call was not logged: " + why;
      Host().screen.Note(note);
      // The line was built before this note existed, so it is added by hand for the system log's
      // copy.
      AddField(line, "note", note);
    }
    if (SystemLog* log = Host().systemLog) log->Send(line, LevelOf(status));
  } catch (const ProgramEnd&) {
    // A stop signal while the log was being opened: the door is ending already.
  }
}

}  // namespace tunx

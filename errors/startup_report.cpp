#include "errors/startup_report.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string_view>

#include "platform/error_report.h"
#include "startup/door.h"
#include "startup/message_file_record.h"
#include "startup/start_door.h"

namespace tunx {
namespace {

// The stage's report, to which the drop file's path is added; empty for a stage without
// one of its own.
std::string_view StageReport(StartupStage stage) {
  switch (stage) {
    case StartupStage::kSysReader:
      return "ERROR WITH PCBoard.SYS FILE: ";
    case StartupStage::kCallInfoReader:
      return "ERROR WITH WILDCAT'S CALLINFO.BBS FILE ";
    case StartupStage::kDorInfoReader:
      return "ERRROR WITH DORINFOx.DEF FILE ";
    case StartupStage::kMessageFileAndLink:
      return "ERRROR WITH RBBS's MESSAGE FILE ";
    case StartupStage::kNone:
    case StartupStage::kConfiguration:
      break;
  }
  return {};
}

// A path of the door's as the sysop finds it: whole, from the root of the file system.
std::filesystem::path Shown(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::absolute(Host().files.Resolve(path), ignored).lexically_normal();
}

std::string Counted(long count, std::string_view thing) {
  return std::to_string(count) + " " + std::string(thing) + (count == 1 ? "" : "s");
}

// Why a file that is there could not be read, by the code its open or read failed with.
std::string ReadProblem(int code) {
  switch (code) {
    case ErrorCode::kFileNotFound:
      return "not a regular file";
    case ErrorCode::kPermissionDenied:
      return "permission denied to user " + UserName();
    case ErrorCode::kPathFileAccessError:
      return "it is a folder";
    case ErrorCode::kDiskNotReady:
      return "the disk is not ready";
    default:
      return "error " + std::to_string(code);
  }
}

// Whether a failure with `code` is one of opening or reading a file, rather than one of
// what was read (a number too large, say), which the code alone tells.
bool FileFailure(int code) {
  switch (code) {
    case ErrorCode::kInternalError:
    case ErrorCode::kBadFileNameOrNumber:
    case ErrorCode::kFileNotFound:
    case ErrorCode::kInputPastEnd:
    case ErrorCode::kPermissionDenied:
    case ErrorCode::kDiskNotReady:
    case ErrorCode::kPathFileAccessError:
    case ErrorCode::kPathNotFound:
      return true;
    default:
      return false;
  }
}

bool Exists(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

std::string DoorDefCause(int code) {
  const DoorState& door = Door();
  const std::filesystem::path path = Shown("DOOR.DEF");
  if (code == ErrorCode::kInputPastEnd) {
    const int found = door.startupReadCount;
    return "DOOR.DEF has " + std::to_string(found) + " of its " + std::to_string(kDoorDefItems) +
           " items: " + DoorDefItem(found + 1) + " is missing";
  }
  const std::string folder = path.parent_path().string();
  if (code == ErrorCode::kFileNotFound && !Exists(path)) {
    return "no DOOR.DEF in " + folder +
           ": start the door in its own folder, the one that holds DOOR.DEF";
  }
  return "DOOR.DEF in " + folder + " cannot be read: " + ReadProblem(code);
}

// "the DOOR.SYS drop file /srv/bbs/node1/DOOR.SYS"
std::string DropFileNamed(const std::filesystem::path& path) {
  const DoorState& door = Door();
  const std::string kind(door.dropFileKind);
  return "the " + kind + (door.dropFileLines == 0 ? " file " : " drop file ") + path.string();
}

std::string ShortDropFile(const std::filesystem::path& path) {
  const DoorState& door = Door();
  if (door.dropFileLines > 0) {
    return DropFileNamed(path) + " is short: it has " + Counted(door.startupReadCount, "line") +
           ", a " + std::string(door.dropFileKind) + " file has " +
           std::to_string(door.dropFileLines);
  }
  struct stat info {};
  const long records = ::stat(path.c_str(), &info) == 0
                           ? static_cast<long>(info.st_size / static_cast<off_t>(kRecordLength))
                           : 0;
  return DropFileNamed(path) + " is short: it has " + Counted(records, "record") + " of " +
         std::to_string(kRecordLength) + " bytes, and this node's is record " +
         std::to_string(RecordNumber());
}

std::string DropFileCause(int code) {
  const std::filesystem::path path = Shown(Door().dropFilePath);
  if (code == ErrorCode::kInputPastEnd) return ShortDropFile(path);
  if (code == ErrorCode::kPathNotFound) {
    return DropFileNamed(path) + " is missing: there is no folder " + path.parent_path().string();
  }
  if (code == ErrorCode::kFileNotFound && !Exists(path)) return DropFileNamed(path) + " is missing";
  return DropFileNamed(path) + " cannot be read: " + ReadProblem(code);
}

}  // namespace

std::string StartupReport(int code) {
  const DoorState& door = Door();
  if (door.startupStage == StartupStage::kConfiguration && code == ErrorCode::kFileNotFound) {
    return "ERROR WITH DOOR's DEF FILE";
  }
  const std::string_view report = StageReport(door.startupStage);
  return report.empty() ? std::string() : std::string(report) + door.dropFilePath;
}

std::string StartupCause(int code) {
  const DoorState& door = Door();
  if (door.startupStage == StartupStage::kNone) return {};
  if (!door.startupCause.empty()) return door.startupCause;
  // The report names the drop file whatever failed; a line that would not open says why.
  if (door.startupStage == StartupStage::kMessageFileAndLink) {
    if (std::string cause = Host().line.OpenFailure(); !cause.empty()) return cause;
  }
  if (!FileFailure(code)) return {};
  switch (door.startupReading) {
    case StartupReading::kDoorDef:
      return DoorDefCause(code);
    case StartupReading::kDropFile:
      return DropFileCause(code);
    case StartupReading::kNothing:
      break;
  }
  return {};
}

}  // namespace tunx

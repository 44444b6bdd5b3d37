#include "platform/real_system_log.h"

#include <syslog.h>

#include <utility>

namespace tunx {
namespace {

struct Facility {
  std::string_view name;
  int value;
};

// The facilities a program may log under ("kern" is the kernel's own).
constexpr Facility kFacilities[] = {
    {"auth", LOG_AUTH},     {"authpriv", LOG_AUTHPRIV}, {"cron", LOG_CRON},
    {"daemon", LOG_DAEMON}, {"ftp", LOG_FTP},           {"lpr", LOG_LPR},
    {"mail", LOG_MAIL},     {"news", LOG_NEWS},         {"syslog", LOG_SYSLOG},
    {"user", LOG_USER},     {"uucp", LOG_UUCP},         {"local0", LOG_LOCAL0},
    {"local1", LOG_LOCAL1}, {"local2", LOG_LOCAL2},     {"local3", LOG_LOCAL3},
    {"local4", LOG_LOCAL4}, {"local5", LOG_LOCAL5},     {"local6", LOG_LOCAL6},
    {"local7", LOG_LOCAL7},
};

int Priority(LogLevel level) {
  switch (level) {
    case LogLevel::kWarning:
      return LOG_WARNING;
    case LogLevel::kError:
      return LOG_ERR;
    case LogLevel::kInfo:
      break;
  }
  return LOG_INFO;
}

}  // namespace

// A name the door does not know still means the sysop wants the lines: they go to "user",
// the facility of ordinary programs, with a word about the name.
SyslogChoice ChooseSyslogFacility(const char* value) {
  const std::string_view name = value != nullptr ? value : "";
  if (name.empty() || name == "0") return {};
  for (const Facility& facility : kFacilities) {
    if (name == facility.name) return {facility.value, {}};
  }
  return {LOG_USER, "TUNX_SYSLOG=" + std::string(name) + " names no syslog facility; user is used"};
}

RealSystemLog::RealSystemLog(SyslogChoice choice) : choice_(std::move(choice)) {}

void RealSystemLog::Send(std::string_view line, LogLevel level) {
  if (!choice_.facility) return;
  if (!opened_) {
    openlog("tunx", LOG_PID, *choice_.facility);
    opened_ = true;
  }
  syslog(Priority(level), "%.*s", static_cast<int>(line.size()), line.data());
}

}  // namespace tunx

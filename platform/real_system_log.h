#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/system_log.h"

// The door's syslog, as the sysop asks for it with TUNX_SYSLOG: the facility to log under
// ("local0" to "local7", "user", "daemon", ...), or unset, empty or "0" for none.
namespace tunx {

struct SyslogChoice {
  // The facility's value for syslog(3); nothing when the door sends no line.
  std::optional<int> facility;
  // A name that is no facility: says so, and that "user" stands in.
  std::string problem;
};

// The choice TUNX_SYSLOG's value makes; nullptr is the variable unset.
SyslogChoice ChooseSyslogFacility(const char* value);

class RealSystemLog : public SystemLog {
 public:
  explicit RealSystemLog(SyslogChoice choice);
  void Send(std::string_view line, LogLevel level) override;
  std::string Problem() const override { return choice_.problem; }

 private:
  SyslogChoice choice_;
  bool opened_ = false;
};

}  // namespace tunx

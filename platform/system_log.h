#pragma once

#include <string>
#include <string_view>

// The system's log (syslog), where the sysop may have the door's call lines sent too.
namespace tunx {

enum class LogLevel { kInfo, kWarning, kError };

class SystemLog {
 public:
  virtual ~SystemLog() = default;
  // Sends one line at the level.
  virtual void Send(std::string_view line, LogLevel level) = 0;
  // What the sysop should know about how the log was chosen (a facility name it does not
  // know), empty when nothing.
  virtual std::string Problem() const = 0;
};

}  // namespace tunx

#include "platform/real_system_log.h"

#include <gtest/gtest.h>
#include <syslog.h>

#include <optional>
#include <string>

namespace tunx::testing {
namespace {

// TUNX_SYSLOG's value: a facility's name, nothing at all, or a name that is none, which
// still sends the lines, under "user", with a word for the sysop.
TEST(SyslogChoiceTest, TheVariableNamesTheFacilityOrNone) {
  struct Case {
    const char* value;
    std::optional<int> facility;
    bool problem;
  };
  const Case cases[] = {
      {nullptr, std::nullopt, false}, {"", std::nullopt, false},  {"0", std::nullopt, false},
      {"local0", LOG_LOCAL0, false},  {"local7", LOG_LOCAL7, false}, {"user", LOG_USER, false},
      {"daemon", LOG_DAEMON, false},  {"local9", LOG_USER, true},  {"LOCAL0", LOG_USER, true},
      {"1", LOG_USER, true},          {"kern", LOG_USER, true},
  };
  for (const Case& c : cases) {
    const std::string shown = c.value != nullptr ? c.value : "unset";
    const SyslogChoice choice = ChooseSyslogFacility(c.value);
    EXPECT_EQ(choice.facility, c.facility) << shown;
    EXPECT_EQ(!choice.problem.empty(), c.problem) << shown;
  }
  EXPECT_EQ(ChooseSyslogFacility("local9").problem,
            "TUNX_SYSLOG=local9 names no syslog facility; user is used");
}

}  // namespace
}  // namespace tunx::testing

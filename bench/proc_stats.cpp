/*
 * Takes one reading of a process from three of its files under /proc. The CPU and wake-up figures
 * are running totals, so the cost of a stretch of work is the difference between two readings.
 */
#include "proc_stats.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace tunx::bench {

ProcStats ReadProcStats(pid_t pid) {
  const std::string dir = "/proc/" + std::to_string(pid) + "/";
  ProcStats stats;

  std::ifstream statFile(dir + "stat");
  std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
  // Fields after the command name, which is in parentheses and may hold blanks.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  double utime = 0;
  double stime = 0;
  // The field after the name is number 3, which puts utime at 14 and stime at 15.
  for (int number = 3; fields >> field; ++number) {
    if (number == 14) utime = std::stod(field);
    if (number == 15) {
      stime = std::stod(field);
      break;
    }
  }
  stats.cpuMs = (utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));

  std::ifstream schedstat(dir + "schedstat");
  schedstat >> stats.runNs;

  std::ifstream status(dir + "status");
  for (std::string line; std::getline(status, line);) {
    const std::string value = line.substr(line.find(':') + 1);
    // Matching only at position 0 keeps the nonvoluntary_ctxt_switches line out of the count.
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) stats.wakeUps = std::stoll(value);
    if (line.rfind("VmHWM:", 0) == 0) stats.peakResidentKb = std::stoll(value);
  }
  return stats;
}

}  // namespace tunx::bench

#pragma once

#include <sys/types.h>

#include <cstdint>

// What the kernel counts for a running process.
namespace tunx::bench {

struct ProcStats {
  double cpuMs = 0;         // utime + stime, in clock ticks turned into ms
  double runNs = 0;         // time on a CPU from schedstat, to the nanosecond
  std::int64_t wakeUps = 0; // voluntary context switches
  // Peak resident size since the program was executed (VmHWM), in kB. Unlike ru_maxrss it
  // leaves out the pages of the benchmark that the child held between fork and exec.
  std::int64_t peakResidentKb = 0;
};

ProcStats ReadProcStats(pid_t pid);

// Milliseconds on a processor per page, from schedstat around the pages.
class CpuPerPage {
 public:
  explicit CpuPerPage(pid_t pid) : pid_(pid), startNs_(ReadProcStats(pid).runNs) {}
  double Ms(int pages) const { return (ReadProcStats(pid_).runNs - startNs_) / 1e6 / pages; }

 private:
  pid_t pid_;
  double startNs_;
};

}  // namespace tunx::bench

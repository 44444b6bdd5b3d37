// Measures the door against its targets on the machine it runs on: idle cost at the menu
// prompt, page and echo latency and start-up time against a minimal pager on the same kind
// of pty, and peak memory on a call over standard input and output.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "e2e/door_folder.h"
#include "e2e/door_run.h"
#include "page_session.h"
#include "proc_stats.h"

namespace tunx::bench {
namespace {

using e2e::CallerLine;
using e2e::DoorFolder;
using e2e::DoorLaunch;
using e2e::DoorRun;
using e2e::Millis;

constexpr int kPages = 50;
constexpr int kStartups = 15;
constexpr Millis kIdle{10000};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// A door folder for a caller in colour and a review long enough for every page.
void PrepareFolder(const DoorFolder& folder, const std::string& port) {
  e2e::DoorDef def;
  def.comPort = port;
  folder.WriteDoorDef(def);
  folder.WriteSysDropFile(e2e::SysDropFile{});
  folder.WriteLines("TUNX1.TXT", e2e::NumberedLines("A review of the album, TUNX1", 20 + 21 * (kPages + 2), 72));
}

double StartupMs(const DoorFolder& folder, const DoorLaunch& launch) {
  DoorRun run(folder.Path(), launch);
  run.AwaitCallerText("(Q)UIT\x1b[0m");
  const double ms =
      std::chrono::duration<double, std::milli>(e2e::Clock::now() - run.StartedAt()).count();
  run.HangUp();
  run.AwaitExit();
  return ms;
}

double MedianStartupMs(const DoorFolder& folder, const DoorLaunch& launch) {
  std::vector<double> times;
  for (int i = 0; i < kStartups; ++i) times.push_back(StartupMs(folder, launch));
  return Median(times);
}

// Peak resident size of a whole visit over pipes, in kB.
long PeakMemoryKb(const DoorFolder& folder) {
  DoorLaunch launch;
  launch.line = CallerLine::kStdioPipes;
  DoorRun run(folder.Path(), launch);
  std::size_t at = run.AwaitCallerText("(Q)UIT");
  run.Send("c\r");
  at = run.AwaitCallerText(" SELECT A NUMBER ->", at);
  run.Send("1\r");
  for (int page = 0; page < 5; ++page) {
    at = run.AwaitCallerText("(Q)UIT", at);
    run.Send("c\r");
  }
  run.Send("q\r20\r");
  run.AwaitExit();
  return run.Usage().ru_maxrss;
}

struct Row {
  const char* what;
  std::string door;
  std::string minimal;
  std::string target;
  bool met;
};

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

void Print(const std::vector<Row>& rows) {
  std::printf("%-46s %14s %12s  %-22s %s\n", "measure", "door", "minimal", "target", "");
  for (const Row& row : rows) {
    std::printf("%-46s %14s %12s  %-22s %s\n", row.what, row.door.c_str(), row.minimal.c_str(),
                row.target.c_str(), row.met ? "met" : "MISSED");
  }
}

int Run() {
  DoorFolder doorFolder;
  PrepareFolder(doorFolder, "COM1");
  DoorFolder stdioFolder;
  PrepareFolder(stdioFolder, "STDIO");

  std::printf("the door at the menu prompt for %lld s, then %d pages, against %s\n",
              static_cast<long long>(kIdle.count() / 1000), kPages, MINIMAL_PAGER);
  ProcStats before;
  ProcStats after;
  SessionTimes door;
  {
    DoorRun run(doorFolder.Path(), DoorLaunch{});
    door = RunSession(run, kPages, [&] {
      before = ReadProcStats(run.Pid());
      run.PumpUntil([] { return false; }, kIdle);
      after = ReadProcStats(run.Pid());
    });
    run.Send("q\r20\r");
    run.AwaitExit();
  }

  DoorFolder minimalFolder;
  const std::string replies = minimalFolder.PathOf("replies.bin");
  WriteReplies(replies, door.replies);
  DoorLaunch minimalLaunch;
  minimalLaunch.binary = MINIMAL_PAGER;
  minimalLaunch.args = {replies};
  SessionTimes minimal;
  {
    DoorRun run(minimalFolder.Path(), minimalLaunch);
    minimal = RunSession(run, kPages, [] {});
  }

  const double doorStartup = MedianStartupMs(doorFolder, DoorLaunch{});
  const double minimalStartup = MedianStartupMs(minimalFolder, minimalLaunch);
  const long peakKb = PeakMemoryKb(stdioFolder);

  const double idleCpuMs = after.cpuMs - before.cpuMs;
  const double idleRunMs = (after.runNs - before.runNs) / 1e6;
  const auto wakeUps = static_cast<double>(after.wakeUps - before.wakeUps);
  const double doorPage = Median(door.pageMs);
  const double minimalPage = Median(minimal.pageMs);
  const double doorEcho = Median(door.echoMs);
  const double minimalEcho = Median(minimal.echoMs);
  const double peakMb = static_cast<double>(peakKb) / 1024.0;

  Print({
      {"idle 10 s at the menu: CPU, utime+stime", Format("%.0f ms", idleCpuMs), "", "< 1 ms",
       idleCpuMs < 1},
      {"idle 10 s at the menu: CPU, schedstat", Format("%.3f ms", idleRunMs), "", "< 1 ms",
       idleRunMs < 1},
      {"idle 10 s at the menu: wake-ups", Format("%.0f", wakeUps), "", "0", wakeUps == 0},
      {"page: c, Enter -> last byte (median)", Format("%.3f ms", doorPage),
       Format("%.3f ms", minimalPage), Format("<= 1.2x (%.2fx)", doorPage / minimalPage),
       doorPage <= 1.2 * minimalPage},
      {"echo of a typed key (median)", Format("%.3f ms", doorEcho), Format("%.3f ms", minimalEcho),
       Format("<= 1.1x (%.2fx)", doorEcho / minimalEcho), doorEcho <= 1.1 * minimalEcho},
      {"start-up to the title page (median)", Format("%.2f ms", doorStartup),
       Format("%.2f ms", minimalStartup), Format("<= 2x (%.2fx)", doorStartup / minimalStartup),
       doorStartup <= 2 * minimalStartup},
      {"peak memory, stdio call (ru_maxrss)", Format("%.2f MB", peakMb), "", "< 3.5 MB",
       peakMb < 3.5},
  });
  return 0;
}

}  // namespace
}  // namespace tunx::bench

int main() {
  try {
    return tunx::bench::Run();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "benchmark failed: %s\n", error.what());
    return 1;
  }
}

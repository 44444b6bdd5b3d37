// Measures the door against its targets on the machine it runs on: first the work of a page,
// counted under callgrind (instructions, library calls, allocations), which no load on the
// machine moves; then, each against a minimal pager on the same kind of line in one run
// that takes the two turn about, idle cost at the menu, at a page prompt and in a chat, page
// and echo latency, CPU per page, 40 copies paging at once on two processors, start-up time
// and peak memory. With --check it exits 1 when a target is missed; with --console-attached
// a `tunx --console` client watches the door through its timed pages.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "crowd.h"
#include "support/console_client.h"
#include "support/door_folder.h"
#include "support/door_run.h"
#include "page_session.h"
#include "proc_stats.h"
#include "visit_counts.h"

namespace tunx::bench {
namespace {

using e2e::CallerLine;
using e2e::DoorFolder;
using e2e::DoorLaunch;
using e2e::DoorRun;
using e2e::Millis;

// Enough pages that the medians hold still on a busy machine: the timed visits take them in
// rounds, and each figure is the median of the rounds' ratios, with their spread beside it.
constexpr int kRounds = 20;
constexpr int kPagesPerRound = 10;
constexpr int kPages = kRounds * kPagesPerRound;
constexpr int kStartups = 15;
constexpr Millis kIdle{10000};
constexpr int kCrowdSize = 40;
constexpr int kCrowdRounds = 20;
constexpr int kSoloPagesPerRound = 5;

struct Options {
  bool check = false;
  // Only the counts of a page's work, which take a minute and hold still on any machine.
  bool countsOnly = false;
  // Where the door's callgrind files are kept; empty to remove them.
  std::string keepCallgrind;
  // The door's binary: the one built beside the benchmark unless another build is named.
  std::string door = TUNX_BINARY;
  // Where the 40 copies page at once: two processors, 0 and 1 unless the sysop names two
  // others that nothing else is using.
  std::vector<int> crowdCpus = {0, 1};
  bool consoleAttached = false;
};

struct Idle {
  double cpuMs = 0;  // utime + stime
  double runMs = 0;  // schedstat
  double wakeUps = 0;
};

// What a program costs while it waits for the caller for kIdle.
Idle MeasureIdle(DoorRun& run) {
  const ProcStats before = ReadProcStats(run.Pid());
  run.PumpUntil([] { return false; }, kIdle);
  const ProcStats after = ReadProcStats(run.Pid());
  return {after.cpuMs - before.cpuMs, (after.runNs - before.runNs) / 1e6,
          static_cast<double>(after.wakeUps - before.wakeUps)};
}

// The sysop presses F10 at the menu, as an xterm sends it, and nobody types: what an open
// chat costs. The caller is on a serial pty, so that the door has its console.
Idle IdleChat(const std::string& door) {
  DoorFolder folder;
  e2e::DoorDef def;
  folder.WriteDoorDef(def);
  folder.WriteSysDropFile(e2e::SysDropFile{});
  DoorLaunch launch;
  launch.binary = door;
  PageSession session(folder.Path(), launch);
  session.ReachMenu();
  DoorRun& run = session.Run();
  const std::size_t at = run.Received().size();
  run.Type("\x1b[21~");
  run.AwaitCallerText("Yo!  This is ", at);
  run.AwaitConsoleText("SysOp - Hit ESC to exit chat mode");
  run.PumpUntil([] { return false; }, Millis(20));
  return MeasureIdle(run);
}

// Peak resident size of a visit over pipes, up to its goodbye, in kB.
long PeakMemoryKb(const DoorFolder& folder, const std::string& door) {
  DoorLaunch launch;
  launch.line = CallerLine::kStdioPipes;
  launch.binary = door;
  DoorRun run(folder.Path(), launch);
  std::size_t at = run.AwaitCallerText("(Q)UIT");
  run.Send("c\r");
  at = run.AwaitCallerText(" SELECT A NUMBER ->", at);
  run.Send("1\r");
  for (int page = 0; page < 5; ++page) {
    at = run.AwaitCallerText("(Q)UIT", at);
    run.Send("c\r");
  }
  run.AwaitCallerText("(Q)UIT", at);
  const long peakKb = static_cast<long>(ReadProcStats(run.Pid()).peakResidentKb);
  run.Send("q\r20\r");
  run.AwaitExit();
  return peakKb;
}

struct Row {
  std::string what;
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

// The medians of a round's part of each series, door over minimal pager.
double RoundRatio(const std::vector<double>& door, const std::vector<double>& minimal,
                  std::size_t from) {
  const auto part = [from](const std::vector<double>& all) {
    return std::vector<double>(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
  };
  return Median(part(door)) / Median(part(minimal));
}

// A row for a timed figure that must stay within `limit` times the minimal pager's: the
// median of the rounds' ratios, and the lowest and highest of them.
Row RoundsRatio(const std::string& what, double door, double minimal,
                std::vector<double> ratios, double limit) {
  std::sort(ratios.begin(), ratios.end());
  const double median = Median(ratios);
  return {what, Format("%.3f ms", door), Format("%.3f ms", minimal),
          Format("<= %.2fx", limit) + Format(" (%.2fx,", median) +
              Format(" %.2f", ratios.front()) + Format("-%.2fx)", ratios.back()),
          median <= limit};
}

// A row for a figure of the door that must stay within `limit` times the minimal pager's.
Row Ratio(const std::string& what, const char* unit, double door, double minimal, double limit) {
  const std::string format = std::string("%.3f ") + unit;
  return {what, Format(format.c_str(), door), Format(format.c_str(), minimal),
          Format("<= %.2fx", limit) + Format(" (%.2fx)", door / minimal),
          door <= limit * minimal};
}

std::vector<Row> IdleRows(const std::string& where, const Idle& idle) {
  return {
      {"idle 10 s " + where + ": CPU, utime+stime", Format("%.0f ms", idle.cpuMs), "", "0 ms",
       idle.cpuMs == 0},
      {"idle 10 s " + where + ": CPU, schedstat", Format("%.3f ms", idle.runMs), "", "< 1 ms",
       idle.runMs < 1},
      {"idle 10 s " + where + ": wake-ups", Format("%.0f", idle.wakeUps), "", "0",
       idle.wakeUps == 0},
  };
}

// The work a page, counted: instructions, calls into shared libraries (the C library's
// memcpy, clock_gettime and the like) and allocations in the steady state. The minimal
// pager's counts are shown beside the door's when they are known.
std::vector<Row> CountRows(const std::optional<PageCounts>& door,
                           const std::optional<PageCounts>& minimal) {
  if (!door) return {{"work per page, counted", "no valgrind", "", "valgrind installed", false}};
  const auto figure = [&](double PageCounts::*count, const char* format) {
    return minimal ? Format(format, (*minimal).*count) : std::string();
  };
  std::string most;
  for (const auto& [calls, name] : door->callsByName) {
    if (most.size() > 60) break;
    most += (most.empty() ? "" : ", ") + name + Format(" %.0f", calls);
  }
  return {
      {"user-space instructions per page (callgrind)", Format("%.0f", door->instructions),
       figure(&PageCounts::instructions, "%.0f"), "<= 10000", door->instructions <= 10000},
      {"library calls per page", Format("%.1f", door->libraryCalls),
       figure(&PageCounts::libraryCalls, "%.1f"), "<= 40", door->libraryCalls <= 40},
      {"  the door's most called: " + most, "", "", "", true},
      {"allocations per page", Format("%.2f", door->allocations),
       figure(&PageCounts::allocations, "%.2f"), "0", door->allocations == 0},
  };
}

void Print(const std::vector<Row>& rows) {
  std::printf("%-48s %12s %12s  %-22s\n", "measure", "door", "minimal", "target");
  for (const Row& row : rows) {
    // A row of its own for a note on the row above.
    if (row.door.empty() && row.minimal.empty() && row.target.empty()) {
      std::printf("%s\n", row.what.c_str());
      continue;
    }
    std::printf("%-48s %12s %12s  %-22s %s\n", row.what.c_str(), row.door.c_str(),
                row.minimal.c_str(), row.target.c_str(), row.met ? "met" : "MISSED");
  }
}

// Prints the table; the exit status for --check.
int Finish(const std::vector<Row>& rows, const Options& options) {
  Print(rows);
  const bool allMet = std::all_of(rows.begin(), rows.end(), [](const Row& row) { return row.met; });
  if (!allMet) std::printf("%s\n", "targets missed");
  return options.check && !allMet ? 1 : 0;
}

int Run(const Options& options) {
  DoorFolder doorFolder;
  PrepareFolder(doorFolder, kPages);
  DoorLaunch doorLaunch;
  doorLaunch.line = CallerLine::kStdioPty;
  doorLaunch.binary = options.door;

  std::printf("%s on a caller's pty at standard input and output against %s\n",
              options.door.c_str(), MINIMAL_PAGER);
  std::printf("keys %d-%d ms apart; %d rounds of %d pages, each timed figure the median of the "
              "rounds' door/pager ratios (lowest-highest)\n",
              kKeyPausesMs[0], kKeyPausesMs[std::size(kKeyPausesMs) - 1], kRounds,
              kPagesPerRound);
  const std::optional<PageCounts> doorCounts = CountPerPage(doorFolder.Path(), doorLaunch, options.keepCallgrind);
  if (options.countsOnly) return Finish(CountRows(doorCounts, std::nullopt), options);
  // A first visit measures the door at rest and records its replies for the minimal pager.
  std::vector<Row> rows;
  std::vector<std::string> doorReplies;
  {
    PageSession door(doorFolder.Path(), doorLaunch);
    door.ReachMenu();
    const Idle atMenu = MeasureIdle(door.Run());
    door.OpenFile();
    const Idle atPage = MeasureIdle(door.Run());
    for (int page = 0; page < kPages; ++page) door.NextPage();
    doorReplies = door.Times().replies;
    for (const Row& row : IdleRows("at the menu", atMenu)) rows.push_back(row);
    for (const Row& row : IdleRows("at a page prompt", atPage)) rows.push_back(row);
  }
  for (const Row& row : IdleRows("in a chat", IdleChat(options.door))) rows.push_back(row);

  DoorFolder minimalFolder;
  const std::string replies = minimalFolder.PathOf("replies.bin");
  WriteReplies(replies, doorReplies);
  DoorLaunch minimalLaunch = doorLaunch;
  minimalLaunch.binary = MINIMAL_PAGER;
  minimalLaunch.args = {replies};
  const std::vector<Row> counted =
      CountRows(doorCounts, CountPerPage(minimalFolder.Path(), minimalLaunch));

  // The timed visits: door and minimal pager turn about, page by page, round by round.
  PageSession door(doorFolder.Path(), doorLaunch);
  PageSession minimal(minimalFolder.Path(), minimalLaunch);
  door.ReachMenu();
  minimal.ReachMenu();
  std::unique_ptr<e2e::ConsoleClient> watcher;
  if (options.consoleAttached) {
    watcher = AttachConsole(door, doorFolder.Path());
    std::printf("with a console attached to the door through its timed pages\n");
  }
  door.OpenFile();
  minimal.OpenFile();
  std::vector<double> doorCpuMs;
  std::vector<double> minimalCpuMs;
  std::vector<double> pageRatios;
  std::vector<double> cpuRatios;
  std::vector<double> echoRatios;
  for (int round = 0; round < kRounds; ++round) {
    const std::size_t from = door.Times().pageMs.size();
    const CpuPerPage doorCpu(door.Run().Pid());
    const CpuPerPage minimalCpu(minimal.Run().Pid());
    for (int page = 0; page < kPagesPerRound; ++page) {
      door.NextPage();
      minimal.NextPage();
    }
    doorCpuMs.push_back(doorCpu.Ms(kPagesPerRound));
    minimalCpuMs.push_back(minimalCpu.Ms(kPagesPerRound));
    cpuRatios.push_back(doorCpuMs.back() / minimalCpuMs.back());
    pageRatios.push_back(RoundRatio(door.Times().pageMs, minimal.Times().pageMs, from));
    echoRatios.push_back(RoundRatio(door.Times().echoMs, minimal.Times().echoMs, from));
  }

  std::vector<double> doorStartups;
  std::vector<double> minimalStartups;
  for (int i = 0; i < kStartups; ++i) {
    doorStartups.push_back(StartupMs(doorFolder.Path(), doorLaunch));
    minimalStartups.push_back(StartupMs(minimalFolder.Path(), minimalLaunch));
  }

  // Many at once on two processors, each against one of its kind paging alone there.
  DoorLaunch doorPinned = doorLaunch;
  doorPinned.cpus = options.crowdCpus;
  DoorLaunch minimalPinned = minimalLaunch;
  minimalPinned.cpus = options.crowdCpus;
  Crowd doorCrowd(doorFolder.Path(), doorPinned, kCrowdSize);
  Crowd minimalCrowd(minimalFolder.Path(), minimalPinned, kCrowdSize);
  doorCrowd.OpenFile();
  minimalCrowd.OpenFile();
  std::vector<double> doorSolo;
  std::vector<double> minimalSolo;
  std::vector<double> doorTogether;
  std::vector<double> minimalTogether;
  for (int round = 0; round < kCrowdRounds; ++round) {
    for (int page = 0; page < kSoloPagesPerRound; ++page) {
      doorSolo.push_back(doorCrowd.SoloPage());
      minimalSolo.push_back(minimalCrowd.SoloPage());
    }
    doorCrowd.PageTogether(doorTogether);
    minimalCrowd.PageTogether(minimalTogether);
  }
  const double doorGrowth = Median(doorTogether) / Median(doorSolo);
  const double minimalGrowth = Median(minimalTogether) / Median(minimalSolo);

  const double peakMb = static_cast<double>(PeakMemoryKb(doorFolder, options.door)) / 1024.0;

  rows.push_back(RoundsRatio("page: Enter -> last byte (median)", Median(door.Times().pageMs),
                             Median(minimal.Times().pageMs), pageRatios, 1.15));
  rows.push_back(RoundsRatio("CPU per page, schedstat", Median(doorCpuMs),
                             Median(minimalCpuMs), cpuRatios, 1.3));
  rows.push_back(RoundsRatio("echo of a typed key (median)", Median(door.Times().echoMs),
                             Median(minimal.Times().echoMs), echoRatios, 1.1));
  rows.push_back({std::to_string(kCrowdSize) + " at once on cores " +
                      std::to_string(options.crowdCpus[0]) + "," +
                      std::to_string(options.crowdCpus[1]) + ": page time growth",
                  Format("%.2fx", doorGrowth), Format("%.2fx", minimalGrowth),
                  Format("<= +10%% (%+.0f%%)", (doorGrowth / minimalGrowth - 1) * 100),
                  doorGrowth <= 1.1 * minimalGrowth});
  rows.push_back({"  median page alone / at once",
                  Format("%.3f", Median(doorSolo)) + Format("/%.2f ms", Median(doorTogether)),
                  Format("%.3f", Median(minimalSolo)) + Format("/%.2f ms", Median(minimalTogether)),
                  "", true});
  rows.push_back(Ratio("start-up to the title page (median)", "ms", Median(doorStartups),
                       Median(minimalStartups), 1.5));
  rows.push_back({"peak memory, stdio call (VmHWM)", Format("%.2f MB", peakMb), "", "< 3 MB",
                  peakMb < 3});
  rows.insert(rows.end(), counted.begin(), counted.end());
  return Finish(rows, options);
}

// Two processor numbers, "A,B".
std::optional<std::vector<int>> ParseCpuPair(const char* text) {
  int first = -1;
  int second = -1;
  char end = 0;
  if (std::sscanf(text, "%d,%d%c", &first, &second, &end) != 2 || first < 0 || second < 0 ||
      first == second) {
    return std::nullopt;
  }
  return std::vector<int>{first, second};
}

}  // namespace
}  // namespace tunx::bench

int main(int argc, char** argv) {
  tunx::bench::Options options;
  for (int i = 1; i < argc; ++i) {
    const std::optional<std::vector<int>> cpus =
        std::strcmp(argv[i], "--crowd-cpus") == 0 && i + 1 < argc
            ? tunx::bench::ParseCpuPair(argv[i + 1])
            : std::nullopt;
    if (std::strcmp(argv[i], "--check") == 0) {
      options.check = true;
    } else if (std::strcmp(argv[i], "--counts-only") == 0) {
      options.countsOnly = true;
    } else if (std::strcmp(argv[i], "--keep-callgrind") == 0 && i + 1 < argc) {
      options.keepCallgrind = argv[++i];
    } else if (std::strcmp(argv[i], "--door") == 0 && i + 1 < argc) {
      options.door = argv[++i];
    } else if (std::strcmp(argv[i], "--console-attached") == 0) {
      options.consoleAttached = true;
    } else if (cpus) {
      options.crowdCpus = *cpus;
      ++i;
    } else {
      std::fprintf(stderr,
                   "usage: tunx_bench [--check] [--counts-only] [--keep-callgrind DIR]\n"
                   "                  [--door PATH] [--crowd-cpus A,B] [--console-attached]\n");
      return 2;
    }
  }
  try {
    return tunx::bench::Run(options);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "benchmark failed: %s\n", error.what());
    return 2;
  }
}

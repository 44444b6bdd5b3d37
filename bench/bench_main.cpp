// Measures the door against its targets on the machine it runs on: idle cost at the menu
// prompt and in an open chat, page and echo latency and start-up time against a minimal pager on the same kind
// of pty, and peak memory on a call over standard input and output.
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

// Enough pages that the medians hold still on a busy machine.
constexpr int kPages = 200;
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
  const int lines = 20 + 21 * (kPages + 2);
  folder.WriteLines("TUNX1.TXT", e2e::NumberedLines("A review of the album, TUNX1", lines, 72));
}

// Peak resident size of a visit over pipes, up to its goodbye, in kB.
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
  run.AwaitCallerText("(Q)UIT", at);
  const long peakKb = static_cast<long>(ReadProcStats(run.Pid()).peakResidentKb);
  run.Send("q\r20\r");
  run.AwaitExit();
  return peakKb;
}

struct IdleCost {
  double cpuMs = 0;
  double runMs = 0;
  double wakeUps = 0;
};

IdleCost Between(const ProcStats& before, const ProcStats& after) {
  return {after.cpuMs - before.cpuMs, (after.runNs - before.runNs) / 1e6,
          static_cast<double>(after.wakeUps - before.wakeUps)};
}

// The sysop presses F10 at the menu (as an xterm sends it) and nobody types: the cost of
// an open chat over the idle time.
IdleCost IdleChat(const DoorFolder& folder) {
  PageSession session(folder.Path(), DoorLaunch{});
  session.ReachMenu();
  DoorRun& run = session.Run();
  const std::size_t at = run.Received().size();
  run.Type("\x1b[21~");
  run.AwaitCallerText("Yo!  This is ", at);
  run.AwaitConsoleText("SysOp - Hit ESC to exit chat mode");
  run.PumpUntil([] { return false; }, Millis(20));
  const ProcStats before = ReadProcStats(run.Pid());
  run.PumpUntil([] { return false; }, kIdle);
  return Between(before, ReadProcStats(run.Pid()));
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
  // A first visit measures the door at rest and records its replies for the minimal pager.
  ProcStats before;
  ProcStats after;
  std::vector<std::string> doorReplies;
  {
    PageSession door(doorFolder.Path(), DoorLaunch{});
    door.ReachMenu();
    before = ReadProcStats(door.Run().Pid());
    door.Run().PumpUntil([] { return false; }, kIdle);
    after = ReadProcStats(door.Run().Pid());
    door.OpenFile();
    for (int page = 0; page < kPages; ++page) door.NextPage();
    doorReplies = door.Times().replies;
  }

  DoorFolder minimalFolder;
  const std::string replies = minimalFolder.PathOf("replies.bin");
  WriteReplies(replies, doorReplies);
  DoorLaunch minimalLaunch;
  minimalLaunch.binary = MINIMAL_PAGER;
  minimalLaunch.args = {replies};

  // The timed visits: door and minimal pager turn about, page by page.
  PageSession door(doorFolder.Path(), DoorLaunch{});
  PageSession minimal(minimalFolder.Path(), minimalLaunch);
  door.ReachMenu();
  minimal.ReachMenu();
  door.OpenFile();
  minimal.OpenFile();
  for (int page = 0; page < kPages; ++page) {
    door.NextPage();
    minimal.NextPage();
  }
  std::vector<double> doorStartups;
  std::vector<double> minimalStartups;
  for (int i = 0; i < kStartups; ++i) {
    doorStartups.push_back(StartupMs(doorFolder.Path(), DoorLaunch{}));
    minimalStartups.push_back(StartupMs(minimalFolder.Path(), minimalLaunch));
  }
  const double doorStartup = Median(doorStartups);
  const double minimalStartup = Median(minimalStartups);
  const long peakKb = PeakMemoryKb(stdioFolder);
  const IdleCost chat = IdleChat(doorFolder);

  const IdleCost menu = Between(before, after);
  const double doorPage = Median(door.Times().pageMs);
  const double minimalPage = Median(minimal.Times().pageMs);
  const double doorEcho = Median(door.Times().echoMs);
  const double minimalEcho = Median(minimal.Times().echoMs);
  const double peakMb = static_cast<double>(peakKb) / 1024.0;

  Print({
      {"idle 10 s at the menu: CPU, utime+stime", Format("%.0f ms", menu.cpuMs), "", "< 1 ms",
       menu.cpuMs < 1},
      {"idle 10 s at the menu: CPU, schedstat", Format("%.3f ms", menu.runMs), "", "< 1 ms",
       menu.runMs < 1},
      {"idle 10 s at the menu: wake-ups", Format("%.0f", menu.wakeUps), "", "0",
       menu.wakeUps == 0},
      {"idle 10 s in a chat: CPU, utime+stime", Format("%.0f ms", chat.cpuMs), "", "< 1 ms",
       chat.cpuMs < 1},
      {"idle 10 s in a chat: CPU, schedstat", Format("%.3f ms", chat.runMs), "", "< 1 ms",
       chat.runMs < 1},
      {"idle 10 s in a chat: wake-ups", Format("%.0f", chat.wakeUps), "", "0",
       chat.wakeUps == 0},
      {"page: c, Enter -> last byte (median)", Format("%.3f ms", doorPage),
       Format("%.3f ms", minimalPage), Format("<= 1.2x (%.2fx)", doorPage / minimalPage),
       doorPage <= 1.2 * minimalPage},
      {"echo of a typed key (median)", Format("%.3f ms", doorEcho), Format("%.3f ms", minimalEcho),
       Format("<= 1.1x (%.2fx)", doorEcho / minimalEcho), doorEcho <= 1.1 * minimalEcho},
      {"start-up to the title page (median)", Format("%.2f ms", doorStartup),
       Format("%.2f ms", minimalStartup), Format("<= 2x (%.2fx)", doorStartup / minimalStartup),
       doorStartup <= 2 * minimalStartup},
      {"peak memory, stdio call (VmHWM)", Format("%.2f MB", peakMb), "", "< 3.5 MB",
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

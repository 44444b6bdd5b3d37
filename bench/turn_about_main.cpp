// Times pages of another build of the door (a base to compare with, given as its path)
// against this door, and against this door with a `tunx --console` client attached, the
// three paging turn about on callers' ptys at standard input and output, so that a busy
// machine slows them alike. Prints the median page time and the CPU per page of each.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/door_folder.h"
#include "page_session.h"
#include "proc_stats.h"

namespace tunx::bench {
namespace {

constexpr int kPages = 200;
constexpr int kDoors = 3;
constexpr const char* kNames[kDoors] = {"base", "this door", "this door, console attached"};

int Run(const std::string& base, int rounds) {
  std::vector<double> pageMs[kDoors];
  std::vector<double> cpuMs[kDoors];
  for (int round = 0; round < rounds; ++round) {
    std::unique_ptr<e2e::DoorFolder> folders[kDoors];
    std::unique_ptr<PageSession> doors[kDoors];
    for (int k = 0; k < kDoors; ++k) {
      folders[k] = std::make_unique<e2e::DoorFolder>();
      PrepareFolder(*folders[k], kPages);
      e2e::DoorLaunch launch;
      launch.line = e2e::CallerLine::kStdioPty;
      if (k == 0) launch.binary = base;
      doors[k] = std::make_unique<PageSession>(folders[k]->Path(), launch);
      doors[k]->ReachMenu();
    }
    const auto watcher = AttachConsole(*doors[2], folders[2]->Path());
    std::vector<CpuPerPage> cpu;
    for (auto& door : doors) {
      door->OpenFile();
      cpu.emplace_back(door->Run().Pid());
    }
    for (int page = 0; page < kPages; ++page) {
      for (auto& door : doors) door->NextPage();
    }
    for (int k = 0; k < kDoors; ++k) {
      cpuMs[k].push_back(cpu[k].Ms(kPages));
      for (double ms : doors[k]->Times().pageMs) pageMs[k].push_back(ms);
    }
  }
  for (int k = 0; k < kDoors; ++k) {
    std::printf("%-28s page %.3f ms (%+.1f%%)   CPU per page %.3f ms (%+.1f%%)\n", kNames[k],
                Median(pageMs[k]), (Median(pageMs[k]) / Median(pageMs[0]) - 1) * 100,
                Median(cpuMs[k]), (Median(cpuMs[k]) / Median(cpuMs[0]) - 1) * 100);
  }
  return 0;
}

}  // namespace
}  // namespace tunx::bench

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: tunx_turn_about BASE-DOOR-BINARY [ROUNDS]\n");
    return 2;
  }
  return tunx::bench::Run(argv[1], argc == 3 ? std::max(1, std::atoi(argv[2])) : 5);
}

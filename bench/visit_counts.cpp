#include "visit_counts.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "page_session.h"

namespace tunx::bench {
namespace {

// The pages of the two visits whose difference is counted.
constexpr int kFewPages = 20;
constexpr int kManyPages = 120;
// Running under callgrind takes many times as long, the goodbye's dump included.
constexpr e2e::Millis kExitPatience{60000};

constexpr std::array<const char*, 6> kAllocators = {
    "malloc", "calloc", "realloc", "memalign", "aligned_alloc", "posix_memalign"};

std::optional<std::string> FindValgrind() {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = folder + "/valgrind";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// A value after "key=" on a line of the file, or nothing.
std::optional<std::string> After(const std::string& line, const char* key) {
  const std::size_t length = std::char_traits<char>::length(key);
  if (line.compare(0, length, key) != 0) return std::nullopt;
  return line.substr(length);
}

// One visit of the benchmark's with `pages` pages after the first; then the caller hangs up,
// which ends the door and the minimal pager alike.
CallgrindCounts CountedVisit(const std::string& folder, const e2e::DoorLaunch& launch,
                             const std::string& valgrind, int pages, const std::string& keepIn) {
  const std::string out =
      (keepIn.empty() ? folder : keepIn) + "/callgrind." + std::to_string(pages) + ".out";
  e2e::DoorLaunch counted = launch;
  counted.binary = valgrind;
  counted.args = {"--tool=callgrind",     "--callgrind-out-file=" + out,
                  "--log-file=" + out + ".log", "--compress-strings=no",
                  "--compress-pos=no",    launch.binary};
  counted.args.insert(counted.args.end(), launch.args.begin(), launch.args.end());
  {
    PageSession session(folder, counted);
    session.ReachMenu();
    session.OpenFile();
    for (int page = 0; page < pages; ++page) session.NextPage();
    session.Run().HangUp();
    if (!session.Run().AwaitExit(kExitPatience)) throw std::runtime_error("a counted visit did not end");
  }
  CallgrindCounts counts = ReadCallgrindOutput(out, launch.binary);
  if (keepIn.empty()) std::filesystem::remove(out);
  std::filesystem::remove(out + ".log");
  return counts;
}

}  // namespace

CallgrindCounts ReadCallgrindOutput(const std::string& path, const std::string& program) {
  std::ifstream file(path);
  if (!file) throw std::runtime_error("no callgrind output at " + path);
  const std::string door = std::filesystem::canonical(program).string();
  CallgrindCounts counts;
  std::string object;      // where the cost lines that follow happen
  std::string calledIn;    // the object of the next call's target, when it is another
  std::string called;      // the next call's target
  for (std::string line; std::getline(file, line);) {
    if (auto value = After(line, "ob=")) {
      object = *value;
    } else if (auto value = After(line, "cob=")) {
      calledIn = *value;
    } else if (auto value = After(line, "cfn=")) {
      // Without the symbol's version: "clock_gettime@@GLIBC_2.17" is clock_gettime.
      called = value->substr(0, value->find('@'));
    } else if (auto value = After(line, "calls=")) {
      const std::uint64_t times = std::stoull(*value);
      const std::string& target = calledIn.empty() ? object : calledIn;
      if (object == door && target != door) counts.libraryCalls[called] += times;
      for (const char* allocator : kAllocators) {
        if (called == allocator) counts.allocations += times;
      }
      calledIn.clear();
    } else if (auto value = After(line, "summary: ")) {
      counts.instructions = std::stoull(*value);
    }
  }
  return counts;
}

std::optional<PageCounts> CountPerPage(const std::string& folder, const e2e::DoorLaunch& launch,
                                       const std::string& keepIn) {
  const std::optional<std::string> valgrind = FindValgrind();
  if (!valgrind) return std::nullopt;
  const CallgrindCounts few = CountedVisit(folder, launch, *valgrind, kFewPages, keepIn);
  const CallgrindCounts many = CountedVisit(folder, launch, *valgrind, kManyPages, keepIn);
  constexpr double kPages = kManyPages - kFewPages;
  const auto perPage = [](std::uint64_t more, std::uint64_t fewer) {
    return (static_cast<double>(more) - static_cast<double>(fewer)) / kPages;
  };
  PageCounts counts;
  counts.instructions = perPage(many.instructions, few.instructions);
  counts.allocations = perPage(many.allocations, few.allocations);
  for (const auto& [name, times] : many.libraryCalls) {
    const auto fewer = few.libraryCalls.find(name);
    const double calls = perPage(times, fewer == few.libraryCalls.end() ? 0 : fewer->second);
    counts.libraryCalls += calls;
    if (calls != 0) counts.callsByName.emplace(calls, name);
  }
  return counts;
}

}  // namespace tunx::bench

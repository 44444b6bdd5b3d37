#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "support/door_run.h"

// What a page costs the door in work that can be counted, free of the machine's noise: the
// same visit is run twice under callgrind, once with a few pages and once with many more,
// and the difference is divided by the pages between them. Start-up and the goodbye cancel
// out; what is left is the steady state of paging.
namespace tunx::bench {

// What one run under callgrind counted.
struct CallgrindCounts {
  // User-space instructions of the whole process.
  std::uint64_t instructions = 0;
  // Calls from the program's own code into shared libraries, by the name of the function
  // called: what ltrace would show.
  std::map<std::string, std::uint64_t> libraryCalls;
  // Calls of the C library's allocation functions, from anywhere.
  std::uint64_t allocations = 0;
};

// Reads a callgrind output file written with --compress-strings=no --compress-pos=no;
// `program` is the path of the program's binary, as callgrind names its object.
CallgrindCounts ReadCallgrindOutput(const std::string& path, const std::string& program);

struct PageCounts {
  double instructions = 0;
  double libraryCalls = 0;
  double allocations = 0;
  // The library calls a page by function, the most called first.
  std::multimap<double, std::string, std::greater<>> callsByName;
};

// The counts per page of `launch`'s program (the door or the minimal pager) on the
// benchmark's visit; nothing when valgrind is not installed. With `keepIn`, the two
// visits' callgrind files stay in that folder, as callgrind.20.out and callgrind.120.out,
// for callgrind_annotate.
std::optional<PageCounts> CountPerPage(const std::string& folder, const e2e::DoorLaunch& launch,
                                       const std::string& keepIn = "");

}  // namespace tunx::bench

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "page_session.h"

// Many copies of one program paging at once: each gets "c", then all get Enter together, and
// each page is timed from its own Enter to the moment its last byte arrives.
namespace tunx::bench {

class Crowd {
 public:
  Crowd(const std::string& folder, const e2e::DoorLaunch& launch, int size);

  // Every member through the title and the menu to the first page of the file.
  void OpenFile();
  // One page of the first member alone.
  double SoloPage();
  // One page of every member at once; appends each one's page time.
  void PageTogether(std::vector<double>& pageMs);

 private:
  std::vector<std::unique_ptr<PageSession>> members_;
};

}  // namespace tunx::bench

#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/temp_folder.h"

namespace tunx::testing {

// Files rooted in a fresh temporary folder, with an error handler that records each code
// and lets the operation carry on.
class FilesTest : public ::testing::Test {
 protected:
  FilesTest();
  ~FilesTest() override;

  std::string Path(const std::string& name) const { return folder_.PathOf(name); }
  void Write(const std::string& name, const std::string& contents) const {
    folder_.Write(name, contents);
  }
  std::string Read(const std::string& name) const { return folder_.Read(name); }
  // The codes reported since the last call.
  static std::vector<int> TakeCodes();
  // Runs `body` in a child process and gives the child's exit status (its return value), or
  // nothing when it has not ended within the time limit, when it is killed.
  static std::optional<int> RunInChild(const std::function<int()>& body, int limitMs = 5000);

  const support::TempFolder folder_{"tunx-files"};
  Files files_;
};

}  // namespace tunx::testing

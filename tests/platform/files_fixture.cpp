#include "tests/platform/files_fixture.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "platform/error_report.h"

namespace tunx::testing {
namespace {

std::vector<int> reported;

void Record(int code) { reported.push_back(code); }

std::string MakeFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tunx-files-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

}  // namespace

FilesTest::FilesTest() : folder_(MakeFolder()), files_(folder_) {
  reported.clear();
  SetErrorHandler(Record);
}

FilesTest::~FilesTest() {
  SetErrorHandler(nullptr);
  files_.CloseAll();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::string FilesTest::Path(const std::string& name) const {
  return (std::filesystem::path(folder_) / name).string();
}

void FilesTest::Write(const std::string& name, const std::string& contents) const {
  std::ofstream out(Path(name), std::ios::binary);
  out << contents;
}

std::string FilesTest::Read(const std::string& name) const {
  std::ifstream in(Path(name), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<int> FilesTest::TakeCodes() { return std::exchange(reported, {}); }

}  // namespace tunx::testing

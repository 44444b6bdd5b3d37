#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/error_report.h"

// What the fuzz targets share: failures end the input being read, and a broken promise of
// the code under test stops the run with a message, so that libFuzzer keeps the input.
namespace tunx::fuzz {

struct Reported {
  int code;
};

// The error handler for reads that may fail: the failure ends the input being read.
[[noreturn]] inline void ThrowReported(int code) { throw Reported{code}; }

// Writes the input as a new file: rewriting one in place would make the file system flush
// it at every close (ext4 does for a file truncated and written again), a wait per input.
inline void WriteInput(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::filesystem::remove(path);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
    std::perror(path.c_str());
    std::abort();
  }
}

#define TUNX_FUZZ_CHECK(condition)                                              \
  do {                                                                          \
    if (!(condition)) {                                                         \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                             \
    }                                                                           \
  } while (false)

}  // namespace tunx::fuzz

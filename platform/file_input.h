#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// One file open for reading: lines and items read through a small buffer, records read
// by position. Failures go to the error handler; after it returns, the read gives an
// empty (or the partial) result.
namespace tunx {

class FileInput {
 public:
  // Takes over an open descriptor and closes it at the end.
  explicit FileInput(int fd);
  ~FileInput();
  FileInput(const FileInput&) = delete;
  FileInput& operator=(const FileInput&) = delete;

  bool AtEnd();
  std::string ReadLine();
  std::string ReadItem();
  std::string ReadRecord(long number, std::size_t length);

 private:
  // The next byte (0 to 255) without taking it; -1 at the end or after a read failure.
  int Peek();
  int Take();
  // Takes bytes up to the first one in `stops` (which stays unread) and returns the first
  // `keep` of them.
  std::string TakeUntil(std::string_view stops, std::size_t keep);
  void SkipWhile(std::string_view bytes);
  // Takes one comma or line end (CR, CR LF or LF), if one is next.
  void TakeTerminator();
  // Reports what ended the input: a read failure not reported yet, else reading past the end.
  void ReportEnd();

  int fd_;
  int pendingError_ = 0;
  bool finished_ = false;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::array<char, 4096> buffer_{};
};

}  // namespace tunx

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/files.h"

// One file open for reading: lines and items cut out of a buffer filled a block at a time,
// records read by position. Failures go to the error handler; after it returns, the read
// gives an empty (or the partial) result.
namespace tunx {

// How much of a file one read takes in.
constexpr std::size_t kFileBlockBytes = 16384;

// A small set of byte values, looked up in one step.
class ByteSet {
 public:
  constexpr explicit ByteSet(std::string_view bytes) : size_(bytes.size()) {
    if (bytes.empty() || bytes.size() > kMaxBytes)
      throw std::length_error("a ByteSet holds one to four bytes");
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      // Each byte repeated in all sixteen bytes of a block.
      const auto c = static_cast<unsigned char>(bytes[i]);
      has_[c] = true;
      spread_[2 * i] = spread_[2 * i + 1] = c * kOnes;
    }
  }
  constexpr bool Has(char c) const { return has_[static_cast<unsigned char>(c)]; }
  // How many of the `length` bytes at `from` come before the first one in the set.
  std::size_t CountOthers(const char* from, std::size_t length) const;

 private:
  static constexpr std::size_t kMaxBytes = 4;
  static constexpr std::uint64_t kOnes = 0x0101010101010101;
  // CountOthers for a set of kBytes bytes: each block is compared with those alone.
  template <std::size_t kBytes>
  std::size_t CountOthersOf(const char* from, std::size_t length) const;

  std::size_t size_;
  std::array<bool, 256> has_{};
  alignas(16) std::array<std::uint64_t, 2 * kMaxBytes> spread_{};
};

class FileInput {
 public:
  // Takes over an open descriptor and closes it at the end.
  explicit FileInput(int fd);
  ~FileInput();
  FileInput(const FileInput&) = delete;
  FileInput& operator=(const FileInput&) = delete;

  bool AtEnd();
  bool ReadLinePiece(std::string& text);
  std::string ReadLine();
  std::string ReadItem();
  std::string ReadRecord(long number, std::size_t length);

 private:
  // Makes sure unread bytes are in the buffer; false at the end of the text or after a
  // read failure. Asked several times a line: the buffer in hand is checked inline.
  bool Fill() { return begin_ < end_ || Refill(); }
  // Reads the next block once the buffer is used up.
  bool Refill();
  // The next byte (0 to 255) without taking it; -1 at the end of the text.
  int Peek();
  int Take();
  // Takes the bytes before the next one of `stops` (which stays unread) or the end of the
  // text, at most `limit` of them, and appends them to `text` when one is given. True when
  // a stop byte or the end of the text comes next.
  bool TakeUntil(const ByteSet& stops, std::size_t limit, std::string* text);
  // Takes the bytes before the next one of `stops`, keeping the first kMaxLineBytes.
  std::string KeepFirst(const ByteSet& stops);
  void SkipWhile(const ByteSet& bytes);
  // Takes one comma or line end (CR, CR LF or LF), if one is next.
  void TakeTerminator();
  // Reports what ended the input: a read failure not reported yet, else reading past the end.
  void ReportEnd();

  int fd_;
  int pendingError_ = 0;
  bool finished_ = false;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::array<char, kFileBlockBytes> buffer_{};
};

}  // namespace tunx

#include "platform/file_input.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/blanks.h"
#include "platform/error_report.h"
#include "platform/stop_signals.h"

namespace tunx {
namespace {

constexpr ByteSet kLineEnds("\r\n");
constexpr ByteSet kItemEnds(",\r\n");
constexpr ByteSet kQuote("\"");
constexpr ByteSet kBlanks(" \t\r\n");
constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();
// DOS marks the end of a text file with Ctrl-Z; nothing after it belongs to the text.
constexpr char kEndOfText = '\x1a';

// Sixteen bytes compared at once (the compiler's vector extension: one instruction each
// on a machine with vector registers, plain word code on one without).
using Block = unsigned char __attribute__((vector_size(16)));

// Where in `half` (eight bytes of a comparison, 0xff where a set byte is) the first one is.
std::size_t FirstMarked(std::uint64_t half) {
  const int bits = std::endian::native == std::endian::little ? std::countr_zero(half)
                                                               : std::countl_zero(half);
  return static_cast<std::size_t>(bits) / 8;
}

}  // namespace

std::size_t ByteSet::CountOthers(const char* from, std::size_t length) const {
  switch (size_) {
    case 1:
      return CountOthersOf<1>(from, length);
    case 2:
      return CountOthersOf<2>(from, length);
    case 3:
      return CountOthersOf<3>(from, length);
    default:
      return CountOthersOf<4>(from, length);
  }
}

template <std::size_t kBytes>
std::size_t ByteSet::CountOthersOf(const char* from, std::size_t length) const {
  // A review line is mostly bytes outside the set: they are passed over sixteen at a time,
  // each block compared with all the set's bytes at once, and the first set byte of the
  // block that holds one is read off the comparison.
  Block set[kBytes];
  std::memcpy(set, spread_.data(), sizeof set);
  std::size_t count = 0;
  for (Block block; count + sizeof block <= length; count += sizeof block) {
    std::memcpy(&block, from + count, sizeof block);
    auto found = block == set[0];
    for (std::size_t i = 1; i < kBytes; ++i) found |= block == set[i];
    std::uint64_t halves[2];
    std::memcpy(halves, &found, sizeof halves);
    if ((halves[0] | halves[1]) == 0) continue;
    return count + (halves[0] != 0 ? FirstMarked(halves[0]) : 8 + FirstMarked(halves[1]));
  }
  while (count < length && !Has(from[count])) ++count;
  return count;
}

FileInput::FileInput(int fd) : fd_(fd) {}

FileInput::~FileInput() { ::close(fd_); }

bool FileInput::Refill() {
  while (begin_ == end_ && !finished_) {
    // A stop signal ends the door here too, however much of the file is still to come.
    ActOnStopSignal();
    const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // A file that has nothing to give now (a FIFO whose writer is silent) ends here:
      // reading never waits.
      if (got < 0 && errno != EAGAIN) pendingError_ = ErrorCodeForErrno(errno);
      finished_ = true;
      break;
    }
    begin_ = 0;
    end_ = static_cast<std::size_t>(got);
    if (const void* mark = std::memchr(buffer_.data(), kEndOfText, end_)) {
      end_ = static_cast<std::size_t>(static_cast<const char*>(mark) - buffer_.data());
      finished_ = true;
    }
  }
  return begin_ < end_;
}

int FileInput::Peek() { return Fill() ? static_cast<unsigned char>(buffer_[begin_]) : -1; }

int FileInput::Take() {
  const int byte = Peek();
  if (byte >= 0) ++begin_;
  return byte;
}

bool FileInput::TakeUntil(const ByteSet& stops, std::size_t limit, std::string* text) {
  std::size_t taken = 0;
  while (Fill()) {
    const char* from = buffer_.data() + begin_;
    const std::size_t span = std::min(end_ - begin_, limit - taken);
    const std::size_t count = stops.CountOthers(from, span);
    if (text != nullptr) text->append(from, count);
    begin_ += count;
    taken += count;
    if (count < span) return true;
    if (taken == limit) return !Fill() || stops.Has(buffer_[begin_]);
  }
  return true;
}

std::string FileInput::KeepFirst(const ByteSet& stops) {
  std::string text;
  if (!TakeUntil(stops, kMaxLineBytes, &text)) TakeUntil(stops, kNoLimit, nullptr);
  return text;
}

void FileInput::SkipWhile(const ByteSet& bytes) {
  while (Fill()) {
    while (begin_ < end_ && bytes.Has(buffer_[begin_])) ++begin_;
    if (begin_ < end_) return;
  }
}

void FileInput::TakeTerminator() {
  if (Take() == '\r' && Peek() == '\n') Take();
}

void FileInput::ReportEnd() {
  ReportError(pendingError_ != 0 ? std::exchange(pendingError_, 0) : ErrorCode::kInputPastEnd);
}

bool FileInput::AtEnd() {
  if (Fill()) return false;
  if (pendingError_ != 0) ReportError(std::exchange(pendingError_, 0));
  return true;
}

bool FileInput::ReadLinePiece(std::string& text) {
  // A line that lies whole in the buffer in hand, its end included, is cut out at once.
  const char* from = buffer_.data() + begin_;
  const std::size_t left = end_ - begin_;
  const std::size_t count = kLineEnds.CountOthers(from, std::min(left, kMaxLineBytes));
  if (count < kMaxLineBytes && count + 1 < left) {
    text.assign(from, count);
    begin_ += from[count] == '\r' && from[count + 1] == '\n' ? count + 2 : count + 1;
    return true;
  }
  text.clear();
  if (!Fill()) {
    ReportEnd();
    return true;
  }
  const bool lineEnds = TakeUntil(kLineEnds, kMaxLineBytes, &text);
  if (lineEnds) TakeTerminator();
  return lineEnds;
}

std::string FileInput::ReadLine() {
  if (!Fill()) {
    ReportEnd();
    return {};
  }
  std::string line = KeepFirst(kLineEnds);
  TakeTerminator();
  return line;
}

std::string FileInput::ReadItem() {
  SkipWhile(kBlanks);
  if (!Fill()) {
    ReportEnd();
    return {};
  }
  std::string item;
  if (Peek() == '"') {
    Take();
    item = KeepFirst(kQuote);
    Take();
    // Whatever follows the closing quote on its line, up to a comma, is not part of any item.
    TakeUntil(kItemEnds, kNoLimit, nullptr);
  } else {
    item = KeepFirst(kItemEnds);
    item.resize(WithoutTrailingBlanks(item).size());
  }
  TakeTerminator();
  return item;
}

std::string FileInput::ReadRecord(long number, std::size_t length) {
  if (number < 1 || length == 0) {
    ReportError(ErrorCode::kBadFileNameOrNumber);
    return {};
  }
  const auto index = static_cast<unsigned long long>(number - 1);
  const auto maxRecords =
      static_cast<unsigned long long>(std::numeric_limits<off_t>::max()) / length;
  if (index >= maxRecords) {
    ReportError(ErrorCode::kInputPastEnd);
    return {};
  }
  std::string record(length, '\0');
  const auto start = static_cast<off_t>(index * length);
  std::size_t done = 0;
  while (done < length) {
    const ssize_t got = ::pread(fd_, record.data() + done, length - done,
                                start + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ReportError(got < 0 ? ErrorCodeForErrno(errno) : ErrorCode::kInputPastEnd);
      return {};
    }
    done += static_cast<std::size_t>(got);
  }
  return record;
}

}  // namespace tunx

#include "platform/file_input.h"

#include <unistd.h>

#include <cerrno>
#include <limits>
#include <utility>

#include "platform/error_report.h"
#include "platform/files.h"

namespace tunx {
namespace {

constexpr std::string_view kLineEnds = "\r\n";
constexpr std::string_view kItemEnds = ",\r\n";

}  // namespace

FileInput::FileInput(int fd) : fd_(fd) {}

FileInput::~FileInput() { ::close(fd_); }

int FileInput::Peek() {
  while (begin_ == end_ && !finished_) {
    const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got < 0) pendingError_ = ErrorCodeForErrno(errno);
      finished_ = true;
      break;
    }
    begin_ = 0;
    end_ = static_cast<std::size_t>(got);
  }
  if (begin_ == end_) return -1;
  return static_cast<unsigned char>(buffer_[begin_]);
}

int FileInput::Take() {
  const int byte = Peek();
  if (byte >= 0) ++begin_;
  return byte;
}

std::string FileInput::TakeUntil(std::string_view stops, std::size_t keep) {
  std::string text;
  for (int byte = Peek(); byte >= 0; byte = Peek()) {
    const char c = static_cast<char>(byte);
    if (stops.find(c) != std::string_view::npos) break;
    if (text.size() < keep) text += c;
    ++begin_;
  }
  return text;
}

void FileInput::SkipWhile(std::string_view bytes) {
  for (int byte = Peek(); byte >= 0; byte = Peek()) {
    if (bytes.find(static_cast<char>(byte)) == std::string_view::npos) return;
    ++begin_;
  }
}

void FileInput::TakeTerminator() {
  if (Take() == '\r' && Peek() == '\n') Take();
}

void FileInput::ReportEnd() {
  ReportError(pendingError_ != 0 ? std::exchange(pendingError_, 0) : ErrorCode::kInputPastEnd);
}

bool FileInput::AtEnd() {
  if (Peek() >= 0) return false;
  if (pendingError_ != 0) ReportError(std::exchange(pendingError_, 0));
  return true;
}

std::string FileInput::ReadLine() {
  if (Peek() < 0) {
    ReportEnd();
    return {};
  }
  std::string line = TakeUntil(kLineEnds, kMaxLineBytes);
  TakeTerminator();
  return line;
}

std::string FileInput::ReadItem() {
  SkipWhile(" \t\r\n");
  if (Peek() < 0) {
    ReportEnd();
    return {};
  }
  std::string item;
  if (Peek() == '"') {
    Take();
    item = TakeUntil("\"", kMaxLineBytes);
    Take();
    // Whatever follows the closing quote on its line, up to a comma, is not part of any item.
    TakeUntil(kItemEnds, 0);
  } else {
    item = TakeUntil(kItemEnds, kMaxLineBytes);
    item.erase(item.find_last_not_of(" \t") + 1);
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
  const auto maxRecords = static_cast<unsigned long long>(std::numeric_limits<off_t>::max()) / length;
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

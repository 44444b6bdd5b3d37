#include "line_test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "platform/error_report.h"

namespace tunx::testing {
namespace {

std::vector<int> recordedCodes;

void RecordCode(int code) { recordedCodes.push_back(code); }

}  // namespace

ErrorRecord::ErrorRecord() {
  recordedCodes.clear();
  SetErrorHandler(RecordCode);
}

// This clears the handler instead of bringing back an earlier one, so two records must not
// overlap.
ErrorRecord::~ErrorRecord() { SetErrorHandler(nullptr); }

const std::vector<int>& ErrorRecord::Codes() const { return recordedCodes; }

std::atomic<int> PlayedModemLines::lines{0};
std::atomic<bool> PlayedModemLines::present{true};
std::atomic<int> PlayedModemLines::reads{0};

// The values are shared by every instance, so each new one starts them afresh.
PlayedModemLines::PlayedModemLines(int startLines) {
  lines = startLines;
  present = true;
  reads = 0;
}

std::optional<int> PlayedModemLines::Read(int) {
  // Counted before the check, so a read that finds no modem lines counts too.
  ++reads;
  if (!present) return std::nullopt;
  return lines.load();
}

// A modem line has no window size.
PtyPair::PtyPair() : support::PtyPair(0, 0) { setenv("TUNX_COM1", SlavePath().c_str(), 1); }

PtyPair::~PtyPair() { unsetenv("TUNX_COM1"); }

Pipe::Pipe() {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  readEnd_.Reset(fds[0]);
  writeEnd_.Reset(fds[1]);
}

std::string Pipe::ReadAvailable() const {
  std::string bytes;
  pollfd fd{ReadEnd(), POLLIN, 0};
  char buffer[4096];
  ssize_t got = 0;
  // The zero timeout keeps read from blocking on an empty pipe. Once the write end is closed, poll
  // still reports the pipe and read returns 0, which ends the loop. Bytes are consumed, so a
  // second call returns only later ones.
  while (poll(&fd, 1, 0) > 0 && (got = read(ReadEnd(), buffer, sizeof buffer)) > 0) {
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

Redirect::Redirect(int standardFd, int replacement)
    : standardFd_(standardFd), saved_(dup(standardFd)) {
  // Text already buffered belongs to the old target and must leave before the descriptor changes.
  std::fflush(nullptr);
  dup2(replacement, standardFd);
}

Redirect::~Redirect() { Restore(); }

void Redirect::Restore() {
  // A closed copy means the work is done, so the destructor may follow an explicit Restore.
  if (!saved_.IsOpen()) return;
  std::fflush(nullptr);
  dup2(saved_.Get(), standardFd_);
  saved_.Close();
}

std::string ReadFrom(int fd, std::size_t count, int timeoutMs) {
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (got.size() < count) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd in{fd, POLLIN, 0};
    // The deadline covers the whole call, not each read: after 30 of 100 ms, the next poll waits
    // at most 70. A timeout, end of file or error returns what came so far.
    if (left.count() <= 0 || poll(&in, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, std::min(sizeof buffer, count - got.size()));
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

bool AwaitReadable(int fd, int timeoutMs) {
  pollfd in{fd, POLLIN, 0};
  // poll also returns 1 for a hang-up or an error, so true does not promise bytes.
  return poll(&in, 1, timeoutMs) == 1;
}

}  // namespace tunx::testing

#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "support/environment_variable.h"
#include "support/pty_pair.h"
#include "support/unique_fd.h"

// Pseudo-terminals, pipes and redirected standard descriptors standing in for the caller's
// line, and a record of the error codes the platform reports.
namespace tunx::testing {

using support::EnvironmentVariable;

// Installs a handler that records every reported code and lets the operation carry on.
class ErrorRecord {
 public:
  ErrorRecord();
  ~ErrorRecord();
  ErrorRecord(const ErrorRecord&) = delete;
  ErrorRecord& operator=(const ErrorRecord&) = delete;
  // The codes reported so far, in order.
  const std::vector<int>& Codes() const;
};

// A pseudo-terminal pair whose slave is the door's COM1 (through TUNX_COM1); the far side,
// the caller's modem, is the master. The test holds the slave open too, so that the
// settings stay readable after the door closes.
class PtyPair : public support::PtyPair {
 public:
  PtyPair();
  ~PtyPair();
};

// A serial device's modem lines played on a pty: the line is given Read as its reader of
// modem lines, and the test sets what it reports (nothing: no modem lines).
struct PlayedModemLines {
  static std::atomic<int> lines;
  static std::atomic<bool> present;
  static std::atomic<int> reads;
  static std::optional<int> Read(int fd);
  PlayedModemLines(int startLines);
};

// A pipe; either end may be closed early.
class Pipe {
 public:
  Pipe();
  int ReadEnd() const { return readEnd_.Get(); }
  int WriteEnd() const { return writeEnd_.Get(); }
  void CloseReadEnd() { readEnd_.Close(); }
  void CloseWriteEnd() { writeEnd_.Close(); }
  // What has been written to the pipe so far.
  std::string ReadAvailable() const;

 private:
  support::UniqueFd readEnd_;
  support::UniqueFd writeEnd_;
};

// Puts `replacement` in the place of a standard descriptor until Restore or the end; the
// stdio buffers are flushed each way.
class Redirect {
 public:
  Redirect(int standardFd, int replacement);
  ~Redirect();
  Redirect(const Redirect&) = delete;
  Redirect& operator=(const Redirect&) = delete;
  void Restore();

 private:
  int standardFd_;
  support::UniqueFd saved_;
};

// Reads what reaches `fd` within timeoutMs, up to `count` bytes.
std::string ReadFrom(int fd, std::size_t count, int timeoutMs);
// Whether something reaches `fd` (or its other end closes) within timeoutMs.
bool AwaitReadable(int fd, int timeoutMs);

}  // namespace tunx::testing

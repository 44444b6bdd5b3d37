#include "line_test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "platform/error_report.h"

namespace tunx::testing {
namespace {

std::vector<int> recordedCodes;

void RecordCode(int code) { recordedCodes.push_back(code); }

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

ErrorRecord::ErrorRecord() {
  recordedCodes.clear();
  SetErrorHandler(RecordCode);
}

ErrorRecord::~ErrorRecord() { SetErrorHandler(nullptr); }

const std::vector<int>& ErrorRecord::Codes() const { return recordedCodes; }

std::atomic<int> PlayedModemLines::lines{0};
std::atomic<bool> PlayedModemLines::present{true};
std::atomic<int> PlayedModemLines::reads{0};

PlayedModemLines::PlayedModemLines(int startLines) {
  lines = startLines;
  present = true;
  reads = 0;
}

std::optional<int> PlayedModemLines::Read(int) {
  ++reads;
  if (!present) return std::nullopt;
  return lines.load();
}

PtyPair::PtyPair() {
  char name[256];
  if (openpty(&master, &slave, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
  slaveName = name;
  setenv("TUNX_COM1", name, 1);
}

PtyPair::~PtyPair() {
  unsetenv("TUNX_COM1");
  CloseFd(master);
  CloseFd(slave);
}

void PtyPair::CloseMaster() { CloseFd(master); }

void PtyPair::SendFromFarSide(const std::string& bytes) const {
  if (write(master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("write to the pty master");
  }
}

std::string PtyPair::ReadAtFarSide(std::size_t count, int timeoutMs) const {
  std::string bytes;
  pollfd fd{master, POLLIN, 0};
  while (bytes.size() < count && poll(&fd, 1, timeoutMs) > 0) {
    char buffer[4096];
    const ssize_t got = read(master, buffer, std::min(sizeof buffer, count - bytes.size()));
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

bool PtyPair::FarSideHasInput() const {
  pollfd fd{master, POLLIN, 0};
  return poll(&fd, 1, 0) > 0;
}

bool PtyPair::AwaitDoorSide(int timeoutMs) const {
  pollfd fd{slave, POLLIN, 0};
  return poll(&fd, 1, timeoutMs) > 0;
}

Pipe::Pipe() {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  readEnd = fds[0];
  writeEnd = fds[1];
}

Pipe::~Pipe() {
  CloseFd(readEnd);
  CloseFd(writeEnd);
}

void Pipe::CloseReadEnd() { CloseFd(readEnd); }
void Pipe::CloseWriteEnd() { CloseFd(writeEnd); }

std::string Pipe::ReadAvailable() const {
  std::string bytes;
  pollfd fd{readEnd, POLLIN, 0};
  char buffer[4096];
  ssize_t got = 0;
  while (poll(&fd, 1, 0) > 0 && (got = read(readEnd, buffer, sizeof buffer)) > 0) {
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

Redirect::Redirect(int standardFd, int replacement)
    : standardFd_(standardFd), saved_(dup(standardFd)) {
  std::fflush(nullptr);
  dup2(replacement, standardFd);
}

Redirect::~Redirect() { Restore(); }

void Redirect::Restore() {
  if (saved_ < 0) return;
  std::fflush(nullptr);
  dup2(saved_, standardFd_);
  CloseFd(saved_);
}

EnvironmentVariable::EnvironmentVariable(std::string name, const std::string& value)
    : name_(std::move(name)) {
  setenv(name_.c_str(), value.c_str(), 1);
}

EnvironmentVariable::~EnvironmentVariable() { unsetenv(name_.c_str()); }

}  // namespace tunx::testing

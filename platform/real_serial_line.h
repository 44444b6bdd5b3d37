#pragma once

#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/caller_codec.h"
#include "platform/line_settings.h"
#include "platform/serial_line.h"

// The caller's line on a serial device, a pseudo-terminal, the door's standard input and
// output or a socket handed over by the BBS (see port_names.h), with the telnet protocol
// or UTF-8 on it where asked (see caller_codec.h). Output is gathered and handed to the system in large writes;
// a line the caller has hung up drops what is sent to it.
namespace tunx {

class RealSerialLine : public SerialLine {
 public:
  RealSerialLine() = default;
  ~RealSerialLine() override;
  RealSerialLine(const RealSerialLine&) = delete;
  RealSerialLine& operator=(const RealSerialLine&) = delete;

  void Open(const std::string& openText) override;
  bool IsOpen() const override { return open_; }
  void Write(std::string_view bytes) override;
  bool CharWaiting() override;
  char ReadChar() override;
  void Close() override;
  bool IsCallerSocket(int fd) const override;
  std::string OpenFailure() const override { return openFailure_; }

  // The descriptors the caller's bytes are read from and written to; -1 when closed.
  int ReadFd() const { return readFd_; }
  int WriteFd() const { return writeFd_; }
  bool OnStdio() const { return onStdio_; }
  // Whether the caller has gone: end of input, an I/O error, a broken pipe or a hang-up.
  bool HungUp() const { return hungUp_; }
  void MarkHungUp() { hungUp_ = true; }
  // A hang-up the door has not been told of yet, by its carrier watch or by a wait that
  // returned for it.
  bool HangUpUntold() const { return hungUp_ && !hangUpTold_; }
  void TellHangUp() { hangUpTold_ = hungUp_; }
  bool HasBufferedInput() const { return readPos_ < input_.size(); }
  // How many received characters the door has taken so far.
  std::uint64_t CharsTaken() const { return charsTaken_; }
  // How many bytes the door has read from the caller so far, telnet negotiation included.
  std::uint64_t BytesReceived() const { return bytesReceived_; }
  // How many bytes the system has taken from the door so far.
  std::uint64_t BytesDelivered() const { return bytesDelivered_; }
  bool HasPendingOutput() const { return !output_.empty(); }
  // Delivers the queued bytes, sleeping while the line is full. Gives up when the caller
  // hangs up (the bytes are dropped and code 57 reported, once) or a stop signal arrives.
  void Flush();

 private:
  enum class Room { kReady, kGone, kStopped, kTimedOut };

  void OpenDevice(const std::string& path, const LineSettings& settings);
  // Reports the code and keeps the device and cause for the sysop.
  void FailOpen(int code, const std::string& device, const std::string& cause);
  void OpenStdio();
  void OpenSocket(int fd);
  // Returns whether everything queued was delivered; waits at most idleLimitMs (-1: no
  // limit) at a time for the line to take more.
  bool Deliver(int idleLimitMs);
  Room WaitForRoom(int timeoutMs);
  void ReportDroppedOnce();
  void FillInput();

  bool open_ = false;
  bool onStdio_ = false;
  // The BBS's socket: shared with it, so never closed or set non-blocking by the door.
  bool onSocket_ = false;
  bool hungUp_ = false;
  bool hangUpTold_ = false;
  bool dropReported_ = false;
  // The descriptors of standard input and output are never set non-blocking, since the
  // BBS shares them: those are polled before each read and write.
  bool blockingFds_ = false;
  bool restoreStdioMode_ = false;
  termios savedStdioMode_{};
  std::string openFailure_;
  int readFd_ = -1;
  int writeFd_ = -1;
  std::string output_;
  std::string input_;
  std::size_t readPos_ = 0;
  std::uint64_t charsTaken_ = 0;
  std::uint64_t bytesReceived_ = 0;
  CallerCodec codec_;
  std::uint64_t bytesDelivered_ = 0;
};

}  // namespace tunx

#pragma once

#include <poll.h>
#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/line/caller_codec.h"
#include "platform/line/line_settings.h"
#include "platform/real_clock.h"
#include "platform/line/serial_line.h"
#include "platform/line/uucp_lock.h"

// The caller's line on a serial device, a pseudo-terminal, the door's standard input and
// output, a socket handed over by the BBS or a TCP port it offers (see port_names.h), with
// the telnet protocol or UTF-8 on it where asked (see caller_codec.h). Output is gathered
// and handed to the system in large writes. Each kind is opened in a file of its own
// (serial_device_line.cpp, stdio_line.cpp, socket_line.cpp); the rest is shared.
//
// The line alone knows whether the caller is still there: its reads see the end of input,
// its writes a broken pipe or an I/O error, its waits (and the waiter's, which it takes
// part in) a hang-up. A serial device with modem lines is also asked for carrier detect,
// at every one of those waits and at least every CarrierLookMs while the door sleeps;
// a pseudo-terminal, pipes or a socket are never asked anything beyond their own I/O.
namespace tunx {

// The modem lines of a descriptor (TIOCM_* bits); nothing when it has none.
using ModemLinesReader = std::optional<int> (*)(int fd);
std::optional<int> ReadModemLines(int fd);

class RealSerialLine : public SerialLine {
 public:
  // How often a line with modem lines looks at carrier detect while the door sleeps.
  static constexpr int kCarrierLookMs = 500;

  explicit RealSerialLine(RealClock& clock, ModemLinesReader readModemLines = ReadModemLines)
      : clock_(clock), readModemLines_(readModemLines) {}
  ~RealSerialLine() override;
  RealSerialLine(const RealSerialLine&) = delete;
  RealSerialLine& operator=(const RealSerialLine&) = delete;

  void Open(const std::string& openText) override;
  bool IsOpen() const override { return open_; }
  void Write(std::string_view bytes) override;
  void WritePieces(std::span<const std::string_view> pieces) override;
  bool CharWaiting() override;
  char ReadChar() override;
  void Close() override;
  void SetOutputDeadline(OutputDeadline deadline) override { deadline_ = deadline; }
  bool Stalled() const override { return stalled_; }
  bool IsCallerSocket(int fd) const override;
  std::string OpenFailure() const override { return openFailure_; }
  LineProbe Probe(const std::string& openText) const override;

  // The descriptors the caller's bytes are read from and written to; -1 when closed.
  int ReadFd() const { return readFd_; }
  int WriteFd() const { return writeFd_; }
  bool OnStdio() const { return onStdio_; }
  bool HasModemLines() const { return hasModemLines_; }
  // Whether the caller has gone (the end of input, an I/O error, a broken pipe, a hang-up
  // or a dropped carrier) and nothing they sent before is left to read.
  bool HungUp() const { return gone_ && !HasBufferedInput(); }
  // The 8250's modem-status register as this line shows it: the modem lines last seen, or
  // carrier detect alone on a line without them; never carrier once the caller has gone.
  std::uint8_t ModemStatus() const;
  bool HasBufferedInput() const { return readPos_ < input_.size(); }
  // How many received characters the door has taken so far.
  std::uint64_t CharsTaken() const { return charsTaken_; }
  // How many bytes the door has read from the caller so far, telnet negotiation included.
  std::uint64_t BytesReceived() const { return bytesReceived_; }
  // How many bytes the system has taken from the door so far.
  std::uint64_t BytesDelivered() const { return bytesDelivered_; }
  bool HasPendingOutput() const { return !output_.empty(); }
  // The device whose HUPCL the last close held off, so as not to drop DTR under the caller
  // it left on the line; empty when none. An end that lowers DTR gives it back.
  const std::string& HupclHeldOff() const { return hupclHeldOff_; }
  void HupclGivenBack() { hupclHeldOff_.clear(); }
  // Delivers the queued bytes, waiting while the line is full. Gives up when the caller
  // hangs up (the bytes are dropped and code 57 reported, once), when a stop signal
  // arrives (which is then acted on) or at the output deadline.
  void Flush();

  // The waiter's part. The entries to poll while the door sleeps (a descriptor of -1 is
  // not watched): the caller's input when the door asks for it, room for queued output,
  // and always a hang-up. Afterwards the line hears what the poll found there (0 when it
  // timed out): it delivers output that found room and notes an end of the line.
  struct WaitEntries {
    pollfd input;
    pollfd output;
  };
  WaitEntries EntriesForWait(bool wantInput) const;
  void AfterWait(short inputEvents, short outputEvents);
  // The longest the door may sleep without the line looking at its modem lines; -1 when
  // it has none to look at.
  int LongestSleepMs() const;
  // Hands the system as much of the queue as it takes without waiting.
  void DeliverWithoutWaiting() { Deliver(0); }

 private:
  enum class Room { kReady, kGone, kStopped, kTimedOut };

  void OpenDevice(const std::string& path, const LineSettings& settings);
  static LineProbe ProbeDevice(const std::string& path);
  // Reports the code and keeps the device and cause for the sysop.
  void FailOpen(int code, const std::string& device, const std::string& cause);
  void OpenStdio();
  void OpenSocket(int fd);
  void OpenTcp(const std::string& hostPort);
  // Returns whether everything queued was delivered; waits at most idleLimitMs (-1: no
  // limit) at a time for the line to take more, or until the output deadline.
  static constexpr int kUntilTheDeadline = -2;
  bool Deliver(int idleLimitMs);
  Room WaitForRoom(int timeoutMs);
  // Milliseconds left before the output deadline; -1 when there is none.
  int MsBeforeDeadline();
  void LookAtModemLines();
  void ReportDroppedOnce();
  void FillInput();
  // Asks whether a blocking descriptor has input; with output waiting, the same call asks
  // whether it has room too. True when there is input (or the end of it) to read.
  bool LookForInput();
  void Reset();

  RealClock& clock_;
  ModemLinesReader readModemLines_;
  OutputDeadline deadline_ = nullptr;
  bool open_ = false;
  bool onStdio_ = false;
  bool gone_ = false;
  bool hasModemLines_ = false;
  int modemLines_ = 0;
  // Set once output has waited until the deadline without the caller taking any: closing
  // then drops what is left at once.
  bool stalled_ = false;
  // The BBS's socket: shared with it, so never closed or set non-blocking by the door.
  bool onSocket_ = false;
  bool dropReported_ = false;
  // The count of hang-up signals when the line was opened.
  int hangUpSignalsAtOpen_ = 0;
  // The descriptors of standard input and output are never set non-blocking, since the
  // BBS shares them: those are polled before each read and write.
  bool blockingFds_ = false;
  // The terminal's settings as the door found them, given back on closing.
  bool restoreMode_ = false;
  termios savedMode_{};
  std::string devicePath_;
  std::string hupclHeldOff_;
  std::string openFailure_;
  // The device's UUCP lock, held while the line is open on it.
  UucpLock uucpLock_;
  int readFd_ = -1;
  int writeFd_ = -1;
  std::string output_;
  std::string input_;
  std::size_t readPos_ = 0;
  // Set when the door's last wait found input (or the end of it) that has not been read
  // since: a blocking descriptor is then read without being polled first.
  bool inputReady_ = false;
  // Set when a look found room for the waiting output: its next write on a blocking
  // descriptor is made without being polled first. Only the door writes the line, so the
  // room found can only have grown since.
  bool roomReady_ = false;
  std::uint64_t charsTaken_ = 0;
  std::uint64_t bytesReceived_ = 0;
  CallerCodec codec_;
  std::uint64_t bytesDelivered_ = 0;
};

}  // namespace tunx

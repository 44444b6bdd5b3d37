#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The serial link to the caller.
namespace tunx {

// The second of the door's clock (its SecondsOfDay) by which output that the caller does
// not take gives way; nothing while there is no such moment.
using OutputDeadline = std::optional<std::int64_t> (*)();

// What a port would be, as a check of the door's folder tells it: whether the line would
// open, and what it would be ("the device /dev/ttyS0, which opens") or why not, as
// OpenFailure says it.
struct LineProbe {
  bool opens = false;
  std::string what;
};

class SerialLine {
 public:
  virtual ~SerialLine() = default;
  // Opens the line from "port:speed,parity,data,stop,CS,DS,CD"; failures are reported.
  virtual void Open(const std::string& openText) = 0;
  virtual bool IsOpen() const = 0;
  // Queues bytes for the caller; they are delivered, in order, while the door waits or
  // closes the line, or at once when much has gathered. A caller who takes nothing holds
  // a write no longer than the output deadline; what they never took is dropped. Writing
  // to a line that is not open reports code 52.
  virtual void Write(std::string_view bytes) = 0;
  // Queues the pieces in order, each one exactly as Write would.
  virtual void WritePieces(std::span<const std::string_view> pieces) {
    for (const std::string_view piece : pieces) Write(piece);
  }
  // Whether a received character is waiting; reports code 52 when the line is not open.
  virtual bool CharWaiting() = 0;
  // Takes one received character; reports code 52 when the line is not open.
  virtual char ReadChar() = 0;
  // Delivers what is queued, then closes; closing a closed line does nothing.
  virtual void Close() = 0;
  // Where the line asks for its output deadline whenever a write has to wait.
  virtual void SetOutputDeadline(OutputDeadline deadline) = 0;
  // Whether output has given way at the deadline: the caller left bytes untaken until then,
  // and what is written is dropped until they take some again.
  virtual bool Stalled() const = 0;
  // Whether descriptor fd, handed over by the BBS, is a connected stream socket that the
  // line can be opened on (see SocketPortName).
  virtual bool IsCallerSocket(int fd) const = 0;
  // What made the last open fail, for the sysop: the device and the cause, as in
  // "/dev/ttyS0: in use by another program"; empty when the last open succeeded or the
  // cause is not known.
  virtual std::string OpenFailure() const = 0;
  // Looks at the port an open text names without taking it for a call: a device is opened
  // and closed again at once, with no setting changed and no modem line driven, and nothing
  // is sent.
  virtual LineProbe Probe(const std::string& openText) const = 0;
};

}  // namespace tunx

#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/line/telnet_protocol.h"
#include "platform/line/utf8_caller.h"

// What lies between the door's bytes and the caller's line: nothing on a plain line; the
// telnet protocol on a telnet line; UTF-8 for a caller whose terminal speaks it.
namespace tunx {

class CallerCodec {
 public:
  // Sets the codec up for a newly opened line; returns the bytes it opens with.
  std::string Begin(bool telnet, bool utf8);
  void End();
  // Whether bytes pass through unchanged.
  bool Plain() const { return !telnet_ && !utf8_; }

  // Appends the door's bytes to `wire` in the caller's form.
  void Send(std::string_view bytes, std::string& wire);
  // Appends the door's part of bytes received to `data` and the answers owed to the
  // caller to `wire`.
  void Receive(std::string_view received, std::string& data, std::string& wire);

 private:
  std::unique_ptr<TelnetProtocol> telnet_;
  std::optional<Utf8Caller> utf8_;
  std::string scratch_;
};

// Whether the sysop asked for UTF-8 callers: the environment variable TUNX_UTF8 set to a
// value other than empty or "0".
bool Utf8CallerWanted();

}  // namespace tunx

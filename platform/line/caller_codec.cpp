/*
 * Passes bytes through up to two optional layers, telnet next to the wire and UTF-8 next to the
 * door, so sending runs UTF-8 first and receiving runs it last.
 */
#include "platform/line/caller_codec.h"

#include <string>

#include "platform/environment_switch.h"

namespace tunx {

std::string CallerCodec::Begin(bool telnet, bool utf8) {
  End();
  std::string opening;
  if (telnet) {
    telnet_ = std::make_unique<TelnetProtocol>();
    telnet_->Start(opening);
  }
  if (utf8) utf8_.emplace();
  return opening;
}

void CallerCodec::End() {
  telnet_.reset();
  utf8_.reset();
}

void CallerCodec::Send(std::string_view bytes, std::string& wire) {
  std::string_view text = bytes;
  if (utf8_) {
    scratch_.clear();
    utf8_->Send(bytes, scratch_);
    text = scratch_;
  }
  if (telnet_) {
    telnet_->Send(text, wire);
  } else {
    wire.append(text);
  }
}

void CallerCodec::Receive(std::string_view received, std::string& data, std::string& wire) {
  if (!utf8_) {
    if (telnet_) {
      telnet_->Receive(received, data, wire);
    } else {
      data.append(received);
    }
    return;
  }
  std::string_view text = received;
  if (telnet_) {
    // The text view points into scratch_, which therefore has to stay untouched until the UTF-8
    // layer has read it; clearing first keeps out bytes of an earlier call.
    scratch_.clear();
    telnet_->Receive(received, scratch_, wire);
    text = scratch_;
  }
  utf8_->Receive(text, data);
}

bool Utf8CallerWanted() { return SwitchedOn("TUNX_UTF8"); }

}  // namespace tunx

#include "platform/line/utf8_caller.h"

#include <cstdint>

#include "platform/console/cp437.h"

namespace tunx {
namespace {

// The length of the character a UTF-8 lead byte starts; 0 for a byte that starts none.
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The control bytes a caller's terminal acts on rather than draws.
bool IsTerminalControl(unsigned char byte) {
  constexpr unsigned char kActedOn[] = {0, 7, 8, 9, 10, 12, 13, 27};
  for (unsigned char control : kActedOn) {
    if (byte == control) return true;
  }
  return false;
}

// Whether `byte` may come next in the character `sequence` begins. The second byte after
// E0, F0 and F4 is narrowed so that no character has two forms and none lies past U+10FFFF;
// after ED, so that none is a surrogate.
bool Continues(const std::string& sequence, unsigned char byte) {
  if ((byte & 0xC0) != 0x80) return false;
  if (sequence.size() != 1) return true;
  switch (static_cast<unsigned char>(sequence[0])) {
    case 0xE0: return byte >= 0xA0;
    case 0xED: return byte <= 0x9F;
    case 0xF0: return byte >= 0x90;
    case 0xF4: return byte <= 0x8F;
    default: return true;
  }
}

char32_t Decoded(const std::string& sequence) {
  const auto lead = static_cast<unsigned char>(sequence[0]);
  char32_t ch = lead & (0x7F >> sequence.size());
  for (std::size_t i = 1; i < sequence.size(); ++i) {
    ch = (ch << 6) | (static_cast<unsigned char>(sequence[i]) & 0x3F);
  }
  return ch;
}

}  // namespace

Utf8Caller::Utf8Caller() {
  for (std::size_t byte = 0; byte < wire_.size(); ++byte) {
    const char c = static_cast<char>(byte);
    wire_[byte] = IsTerminalControl(static_cast<unsigned char>(byte))
                      ? std::string(1, c)
                      : Cp437ToUtf8(std::string_view(&c, 1));
  }
}

void Utf8Caller::Send(std::string_view bytes, std::string& wire) const {
  for (char c : bytes) wire += wire_[static_cast<unsigned char>(c)];
}

void Utf8Caller::Receive(std::string_view received, std::string& data) {
  for (char c : received) {
    const auto byte = static_cast<unsigned char>(c);
    if (!pending_.empty() && !Continues(pending_, byte)) Reject(data);
    if (pending_.empty()) {
      expected_ = SequenceLength(byte);
      if (expected_ == 0) {
        data += c;
        continue;
      }
    }
    pending_ += c;
    if (pending_.size() < expected_) continue;
    if (const auto glyph = Cp437FromUnicode(Decoded(pending_))) {
      data += static_cast<char>(*glyph);
    }
    pending_.clear();
  }
}

void Utf8Caller::Reject(std::string& data) {
  data += pending_;
  pending_.clear();
}

}  // namespace tunx

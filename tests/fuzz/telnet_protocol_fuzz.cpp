// The telnet protocol on whatever a caller sends, against a plain model of what a caller's
// keys are: data bytes and doubled 255s, Erase Character as a backspace, CR NUL and CR LF
// as CR; negotiation, other commands and sub-negotiations (to IAC SE, however long) carry
// none. The keys and the answers are the same however the bytes are split into reads, and
// the answers are never more than was received.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/line/telnet_protocol.h"

namespace tunx::fuzz {
namespace {

struct Outcome {
  std::string data;
  std::string wire;
  bool operator==(const Outcome&) const = default;
};

constexpr unsigned char kIac = 255;
constexpr unsigned char kSubNegotiation = 250;
constexpr unsigned char kSubNegotiationEnd = 240;
constexpr unsigned char kEraseCharacter = 247;
constexpr unsigned char kWill = 251;
constexpr unsigned char kDont = 254;

std::string ModelKeys(std::string_view received) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(received[i]); };
  std::string keys;
  bool afterCr = false;
  const auto key = [&](char c) {
    if (!(afterCr && (c == '\0' || c == '\n'))) keys += c;
    afterCr = c == '\r';
  };
  std::size_t i = 0;
  while (i < received.size()) {
    if (at(i) != kIac) {
      key(received[i++]);
      continue;
    }
    if (i + 1 >= received.size()) break;
    const unsigned char command = at(i + 1);
    if (command == kIac) {
      key('\xFF');
    } else if (command == kEraseCharacter) {
      key('\b');
    } else if (command >= kWill && command <= kDont) {
      ++i;
    } else if (command == kSubNegotiation) {
      // After the option byte, to IAC SE; IAC IAC is data, IAC and any other command ends
      // it and is read as that command.
      std::size_t j = i + 3;
      while (j < received.size() && !(at(j) == kIac && j + 1 < received.size() &&
                                       at(j + 1) != kIac)) {
        j += at(j) == kIac ? 2 : 1;
      }
      if (j + 1 < received.size() && at(j + 1) == kSubNegotiationEnd) j += 2;
      i = j;
      continue;
    }
    i += 2;
  }
  return keys;
}

// Fed in reads whose sizes `PieceAt` gives from where each starts.
Outcome Fed(std::string_view received,
            const std::function<std::size_t(std::size_t at)>& pieceAt) {
  TelnetProtocol protocol;
  std::string opening;
  protocol.Start(opening);
  Outcome outcome;
  for (std::size_t at = 0; at < received.size();) {
    const std::size_t piece = pieceAt(at);
    protocol.Receive(received.substr(at, piece), outcome.data, outcome.wire);
    at += piece;
  }
  return outcome;
}

}  // namespace
}  // namespace tunx::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tunx::fuzz;
  const std::string_view received(reinterpret_cast<const char*>(data), size);
  const Outcome whole = Fed(received, [&](std::size_t) { return size; });
  TUNX_FUZZ_CHECK(whole.data == ModelKeys(received));
  TUNX_FUZZ_CHECK(whole.wire.size() <= size);
  TUNX_FUZZ_CHECK(Fed(received, [](std::size_t) { return 1; }) == whole);
  // Reads of 1 to 16 bytes, their sizes taken from the bytes themselves.
  TUNX_FUZZ_CHECK(Fed(received, [&](std::size_t at) { return 1 + data[at] % 16; }) == whole);
  return 0;
}

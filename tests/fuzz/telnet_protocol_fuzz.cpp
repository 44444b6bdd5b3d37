// The telnet protocol on whatever a caller sends: the keys and the answers are the same
// however the bytes are split into reads, and neither is ever more than was received.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/telnet_protocol.h"

namespace tunx::fuzz {
namespace {

struct Outcome {
  std::string data;
  std::string wire;
};

// Fed in pieces whose sizes come from the bytes themselves, 1 to 16 of them at a time; a
// `step` of 0 feeds everything in one read.
Outcome Fed(std::string_view received, int step) {
  TelnetProtocol protocol;
  std::string opening;
  protocol.Start(opening);
  Outcome outcome;
  std::size_t at = 0;
  while (at < received.size()) {
    const std::size_t piece =
        step == 0 ? received.size()
                  : 1 + (static_cast<unsigned char>(received[at]) * step) % 16;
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
  const Outcome whole = Fed(received, 0);
  TUNX_FUZZ_CHECK(whole.data.size() <= size);
  TUNX_FUZZ_CHECK(whole.wire.size() <= size);
  for (int step : {1, 7}) {
    const Outcome split = Fed(received, step);
    TUNX_FUZZ_CHECK(split.data == whole.data);
    TUNX_FUZZ_CHECK(split.wire == whole.wire);
  }
  // A byte at a time.
  tunx::TelnetProtocol protocol;
  std::string opening;
  protocol.Start(opening);
  Outcome bytes;
  for (char c : received) protocol.Receive(std::string_view(&c, 1), bytes.data, bytes.wire);
  TUNX_FUZZ_CHECK(bytes.data == whole.data);
  TUNX_FUZZ_CHECK(bytes.wire == whole.wire);
  return 0;
}

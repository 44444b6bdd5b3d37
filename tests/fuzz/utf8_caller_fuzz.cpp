// The UTF-8 caller's codec: what is received decodes the same however it is split, to at
// most one byte for each byte received; and whatever the door sends decodes back to it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/line/utf8_caller.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tunx;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string whole;
  Utf8Caller().Receive(bytes, whole);
  TUNX_FUZZ_CHECK(whole.size() <= size);
  Utf8Caller split;
  std::string pieces;
  for (char c : bytes) split.Receive(std::string_view(&c, 1), pieces);
  TUNX_FUZZ_CHECK(pieces == whole);

  std::string wire;
  Utf8Caller caller;
  caller.Send(bytes, wire);
  std::string back;
  caller.Receive(wire, back);
  TUNX_FUZZ_CHECK(back == bytes);
  return 0;
}

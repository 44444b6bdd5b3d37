// The number conversions: any text reads as a number or reports an overflow, and a number
// written by the door reads back as the same value to its seven significant digits.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "startup/number_text.h"

namespace tunx::fuzz {
namespace {

// Above this a value written with seven digits may round up past the largest float.
constexpr float kLargestRoundTrip = 3.402823e38F;

bool WellFormed(const std::string& text) {
  if (text.size() < 2 || (text[0] != ' ' && text[0] != '-')) return false;
  return text.find_first_not_of("0123456789.E+-NAIF", 1) == std::string::npos;
}

}  // namespace
}  // namespace tunx::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tunx;
  using namespace tunx::fuzz;
  SetErrorHandler(ThrowReported);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const float value = NumberValue(text);
    TUNX_FUZZ_CHECK(std::isfinite(value));
    TUNX_FUZZ_CHECK(WellFormed(NumberText(value)));
  } catch (const Reported& reported) {
    TUNX_FUZZ_CHECK(reported.code == ErrorCode::kOverflow);
  }

  // The first four bytes as a float, whatever their pattern: infinities and NaNs included.
  if (size < sizeof(float)) return 0;
  float value = 0;
  std::memcpy(&value, data, sizeof value);
  const std::string written = NumberText(value);
  TUNX_FUZZ_CHECK(WellFormed(written));
  if (!std::isfinite(value) || std::fabs(value) > kLargestRoundTrip) return 0;
  const float back = NumberValue(written);
  TUNX_FUZZ_CHECK(std::fabs(back - value) <= 1e-6F * std::fabs(value));
  return 0;
}

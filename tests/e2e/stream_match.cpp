/*
 * Compares two byte streams up to their first difference and, on failure, quotes both around that
 * offset.
 */
#include "e2e/stream_match.h"

#include <algorithm>
#include <cctype>

#include "expected/caller_bytes.h"
#include "support/visible_bytes.h"

namespace tunx::e2e {
namespace {

bool Matches(char actual, char wanted) {
  // The cast matters because std::isdigit is undefined for negative values, which bytes above 0x7F
  // can be.
  if (wanted == expected::kAnyDigit) return std::isdigit(static_cast<unsigned char>(actual)) != 0;
  return actual == wanted;
}

std::string_view Around(std::string_view bytes, std::size_t at) {
  // Shows up to 120 bytes before the difference: at 300 the excerpt covers 180 to 379, at 50 it
  // starts at 0.
  const std::size_t start = at > 120 ? at - 120 : 0;
  return bytes.substr(std::min(start, bytes.size()), 200);
}

}  // namespace

::testing::AssertionResult SameStream(std::string_view actual, std::string_view expected) {
  const std::size_t common = std::min(actual.size(), expected.size());
  std::size_t at = 0;
  while (at < common && Matches(actual[at], expected[at])) ++at;
  // Both ends must be reached, so "abc" against "abcd" fails at byte 3.
  if (at == actual.size() && at == expected.size()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the streams part at byte " << at << " (received " << actual.size()
         << " bytes, expected " << expected.size() << ")\n  received: ..."
         << Visible(Around(actual, at)) << "\n  expected: ..." << Visible(Around(expected, at));
}

}  // namespace tunx::e2e

#pragma once

#include <gtest/gtest.h>

#include <string_view>

namespace tunx::e2e {

// Whether `actual` is exactly `expected`, where kAnyDigit in `expected` matches any digit.
// The failure message shows where the two part.
::testing::AssertionResult SameStream(std::string_view actual, std::string_view expected);

}  // namespace tunx::e2e

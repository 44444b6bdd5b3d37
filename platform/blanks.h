/*
 * Trims blanks from string views without copying, so a non-empty result points into the caller's
 * text and must not outlive it.
 */
#pragma once

#include <string_view>

// The blanks around the items of the door's files and the command tail.
namespace tunx {

inline constexpr std::string_view kBlanksAndTabs = " \t";

inline std::string_view WithoutLeadingBlanks(std::string_view text,
                                             std::string_view blanks = kBlanksAndTabs) {
  const std::size_t first = text.find_first_not_of(blanks);
  // Empty or all-blank text finds no position; substr would throw on npos.
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

inline std::string_view WithoutTrailingBlanks(std::string_view text,
                                              std::string_view blanks = kBlanksAndTabs) {
  const std::size_t last = text.find_last_not_of(blanks);
  // An index becomes a length: "AB " has its last kept character at 1, so 2 are kept.
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

inline std::string_view WithoutBlanks(std::string_view text,
                                      std::string_view blanks = kBlanksAndTabs) {
  return WithoutTrailingBlanks(WithoutLeadingBlanks(text, blanks), blanks);
}

}  // namespace tunx

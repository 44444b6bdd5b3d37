#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

// Copies of short texts (a line of a review, an escape sequence, a line end), made in place
// with a few wide moves. The C library's memcpy is a call through the program's link table
// and a choice among its own routines, which costs more than moving a line of text; a line
// the caller is sent is copied several times on its way.
namespace tunx {

namespace text_copy {

// The first and the last n bytes of a text of n to 2n bytes, which together cover it.
template <std::size_t n>
inline void CopyEnds(char* to, const char* from, std::size_t length) {
  std::memcpy(to, from, n);
  std::memcpy(to + length - n, from + length - n, n);
}

}  // namespace text_copy

// Copies `length` bytes from `from` to `to`, which do not overlap.
inline void CopyBytes(char* to, const char* from, std::size_t length) {
  constexpr std::size_t kBlock = 16;
  // Past a few blocks the library's routine is the faster.
  constexpr std::size_t kLongest = 16 * kBlock;
  if (length > kLongest) {
    std::memcpy(to, from, length);
  } else if (length >= kBlock) {
    // Block after block; the last one ends with the text, over part of the one before.
    for (std::size_t at = 0; at + kBlock < length; at += kBlock) {
      std::memcpy(to + at, from + at, kBlock);
    }
    std::memcpy(to + length - kBlock, from + length - kBlock, kBlock);
  } else if (length >= 8) {
    text_copy::CopyEnds<8>(to, from, length);
  } else if (length >= 4) {
    text_copy::CopyEnds<4>(to, from, length);
  } else if (length >= 2) {
    text_copy::CopyEnds<2>(to, from, length);
  } else if (length == 1) {
    *to = *from;
  }
}

// Puts `text` in `to` in place of what it held, in the room `to` already has while that is
// enough. `text` is not part of `to`.
//
// The room resize_and_overwrite hands over may be larger than the size asked for (it is
// when this library's version grows the string), so the sizes used are always the texts'.
inline void AssignText(std::string& to, std::string_view text) {
  to.resize_and_overwrite(text.size(), [text](char* room, std::size_t) {
    CopyBytes(room, text.data(), text.size());
    return text.size();
  });
}

// Adds `text` at the end of `to`. `text` is not part of `to`.
inline void AppendText(std::string& to, std::string_view text) {
  const std::size_t at = to.size();
  to.resize_and_overwrite(at + text.size(), [at, text](char* room, std::size_t) {
    CopyBytes(room + at, text.data(), text.size());
    return at + text.size();
  });
}

}  // namespace tunx

/*
 * Turns bytes into printable ASCII, one at a time. The backslash is doubled, so that a real line
 * feed and a typed backslash with an n look different.
 */
#include "support/visible_bytes.h"

#include <cstdio>

namespace tunx::e2e {

std::string Visible(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    // Unsigned, so that byte 255 prints as \xFF and not as a sign-extended number.
    const auto code = static_cast<unsigned char>(c);
    switch (code) {
      case 27: text += "\\e"; break;
      case 13: text += "\\r"; break;
      case 10: text += "\\n"; break;
      case 12: text += "\\f"; break;
      case '\\': text += "\\\\"; break;
      default:
        if (code < 32 || code > 126) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\x%02X", code);
          text += escaped;
        } else {
          text += c;
        }
    }
  }
  return text;
}

}  // namespace tunx::e2e

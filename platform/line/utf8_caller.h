#pragma once

#include <array>
#include <string>
#include <string_view>

// A caller whose terminal speaks UTF-8 in place of code page 437. Every byte the sysop's
// console draws as a glyph goes out as the character it draws: 128 to 255, and the control
// bytes a PC shows as pictures (such as 16 and 17, the arrows ► and ◄, and 127, the
// house). The bytes an ANSI terminal acts on (NUL, bell, backspace, tab, line feed, form
// feed, carriage return, escape) and the rest of ASCII go out as they are, so escape
// sequences pass unchanged. What the caller types comes back as code page 437 bytes: a
// character the code page lacks is dropped, and a byte that is not UTF-8 is taken as it is
// (an overlong form, a surrogate or a sequence past U+10FFFF is not UTF-8).
namespace tunx {

class Utf8Caller {
 public:
  Utf8Caller();

  // Appends `bytes` to `wire` as UTF-8.
  void Send(std::string_view bytes, std::string& wire) const;
  // Appends the code page 437 bytes of what was received to `data`; a character cut
  // between two calls is completed by the next.
  void Receive(std::string_view received, std::string& data);

 private:
  void Reject(std::string& data);

  // What each byte goes out as.
  std::array<std::string, 256> wire_;
  // The character being decoded: its bytes so far and how many it has in all.
  std::string pending_;
  std::size_t expected_ = 0;
};

}  // namespace tunx

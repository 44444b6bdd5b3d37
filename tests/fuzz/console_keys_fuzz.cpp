// The console's key decoder on whatever curses hands it, five bytes a key (a key-code flag
// and the value): a key is one character that is not 0, or 0 and a scan code; a hot key is
// F8, F9 or F10 and nothing else; a printable ASCII character is itself.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "platform/console/console_keys.h"
#include "platform/console/keyboard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tunx;
  using console::KeyEvent;
  for (std::size_t at = 0; at + 5 <= size; at += 5) {
    const bool isKeyCode = (data[at] & 1) != 0;
    const unsigned value = data[at + 1] | data[at + 2] << 8 | data[at + 3] << 16 |
                           static_cast<unsigned>(data[at + 4]) << 24;
    const KeyEvent event = console::DecodeKey(isKeyCode, value);
    switch (event.kind) {
      case KeyEvent::Kind::kKey:
        TUNX_FUZZ_CHECK((event.key.size() == 1 && event.key[0] != '\0') ||
                        (event.key.size() == 2 && event.key[0] == '\0'));
        break;
      case KeyEvent::Kind::kHotKey:
        TUNX_FUZZ_CHECK(event.hotKey == kHotKeyF8 || event.hotKey == kHotKeyF9 ||
                        event.hotKey == kHotKeyF10);
        TUNX_FUZZ_CHECK(event.key.empty());
        break;
      case KeyEvent::Kind::kResize:
      case KeyEvent::Kind::kNothing:
        TUNX_FUZZ_CHECK(event.key.empty());
        break;
    }
    if (!isKeyCode && value >= 0x20 && value < 0x7F) {
      TUNX_FUZZ_CHECK(event.kind == KeyEvent::Kind::kKey &&
                      event.key == std::string(1, static_cast<char>(value)));
    }
  }
  return 0;
}

#include <string>

#include "platform/platform.h"

namespace tunx {

std::string ReadTypedLine(Platform& platform) {
  constexpr std::size_t kLongestLine = 255;
  std::string line;
  for (;;) {
    std::optional<std::string> key = platform.keyboard.PollKey();
    if (!key) {
      // Hot keys pressed while the sysop types the answer are dropped; the keys typed
      // after them still count.
      if (platform.keyboard.TakeHotKeys() != 0) continue;
      platform.waiter.Wait(std::nullopt);
      continue;
    }
    const auto code = static_cast<unsigned char>((*key)[0]);
    if (code == 13) {
      platform.screen.Write("", true);
      return line;
    }
    if (code == 8) {
      if (!line.empty()) {
        line.pop_back();
        platform.screen.Write("\x1d \x1d", false);
      }
      continue;
    }
    if (code < 32 || key->size() > 1 || line.size() >= kLongestLine) continue;
    line += *key;
    platform.screen.Write(*key, false);
  }
}

}  // namespace tunx

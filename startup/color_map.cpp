#include "startup/door.h"
#include "startup/start_door.h"

namespace tunx {

// ANSI puts red in bit 0 and blue in bit 2, the PC screen the other way round; bright (8)
// and blinking (16) are the same in both.
void FillColorMap() {
  auto& map = Door().ColorMap;
  for (unsigned i = 0; i < map.size(); ++i)
    map[i] = static_cast<std::uint8_t>((i & ~5u) | ((i & 1u) << 2) | ((i & 4u) >> 2));
}

}  // namespace tunx

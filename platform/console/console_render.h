#pragma once

#include <array>

#include "platform/console/local_screen.h"

// Draws the local screen model with curses onto the top-left 80 by 25 cells of the
// sysop's terminal, or what fits of a smaller one.
namespace tunx::console {

class Painter {
 public:
  // Learns the terminal's colours; call once curses has started its colours.
  void Begin();
  // Puts the visible cells that changed since the last paint, and the cursor, on the
  // curses screen; the caller refreshes.
  void Paint(const LocalScreen& screen);
  // Makes the next paint put every cell, as after the terminal was cleared.
  void Forget() { painted_ = false; }

 private:
  // The curses colour pair for a PC foreground (0 to 15) and background, made on first
  // use; 0 once the terminal has no pairs left.
  short PairFor(int fg, int bg);
  unsigned AttributesFor(const Cell& cell) const;

  bool colors_ = false;
  bool sixteenColors_ = false;
  std::array<short, 16 * 8> pairs_{};
  short nextPair_ = 1;
  // What the terminal shows, so that a page of output repaints only its own cells.
  std::array<std::array<Cell, kScreenColumns>, kScreenRows> shown_{};
  bool painted_ = false;
};

}  // namespace tunx::console

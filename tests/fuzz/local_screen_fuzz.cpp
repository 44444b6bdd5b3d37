// The local screen's ANSI interpreter on whatever text reaches it: written in one piece or
// a byte at a time it ends the same, cell for cell; text keeps the cursor on the screen
// and off row 25, which stays the status line's (a clear may only blank it).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/console/local_screen.h"

namespace tunx::fuzz {
namespace {

bool SameScreen(const LocalScreen& a, const LocalScreen& b) {
  if (a.CursorRow() != b.CursorRow() || a.CursorCol() != b.CursorCol() || a.Fg() != b.Fg() ||
      a.Bg() != b.Bg() || a.Bells() != b.Bells()) {
    return false;
  }
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenColumns; ++col) {
      if (!(a.At(row, col) == b.At(row, col))) return false;
    }
  }
  return true;
}

}  // namespace
}  // namespace tunx::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tunx;
  using namespace tunx::fuzz;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  LocalScreen whole;
  whole.Write(text, false);
  LocalScreen bytes;
  for (char c : text) bytes.Write(std::string_view(&c, 1), false);
  TUNX_FUZZ_CHECK(SameScreen(whole, bytes));
  TUNX_FUZZ_CHECK(whole.CursorRow() >= 1 && whole.CursorRow() < kStatusRow);
  TUNX_FUZZ_CHECK(whole.CursorCol() >= 1 && whole.CursorCol() <= kScreenColumns);
  TUNX_FUZZ_CHECK(whole.Fg() >= 0 && whole.Fg() < 32 && whole.Bg() >= 0 && whole.Bg() < 8);
  TUNX_FUZZ_CHECK(whole.RowText(kStatusRow).empty());
  return 0;
}

/*
 * Sends a drawn screen and a key through the wire format in two pieces, then compares the screen
 * rebuilt from it with the first.
 */
#include "platform/console/console_wire.h"

#include <gtest/gtest.h>

#include <string>

namespace tunx::testing {
namespace {

// What the door's screen holds reaches the remote console's copy whole: cells, colours,
// the cursor and the bells.
TEST(ConsoleWire, AScreenArrivesWhole) {
  // Three blanks from column 1 put the 'J' in column 4. The block drawn at column 5 leaves the
  // cursor at 6, as the bell is counted but fills no cell.
  LocalScreen door;
  door.SetColor(11 | 16, 1);
  door.MoveCursor(25, 1);
  door.Write("   John Doe * [F8] ForceOff", false);
  door.SetColor(7, 0);
  door.MoveCursor(3, 5);
  door.Write("\xDB\x07", false);
  door.HideCursor();
  std::string wire = console_wire::Frame(console_wire::kScreen, console_wire::ScreenPayload(door));
  // The length is given because the key starts with a zero byte, which would otherwise end the
  // string.
  wire += console_wire::Frame(console_wire::kKey, std::string("\0\x48", 2));

  // Whole messages only, however the bytes arrive.
  std::string arrived = wire.substr(0, 100);
  // An incomplete message must stay in the buffer, since the rest is appended to it.
  EXPECT_FALSE(console_wire::TakeMessage(arrived));
  arrived += wire.substr(100);
  const auto screen = console_wire::TakeMessage(arrived);
  ASSERT_TRUE(screen);
  ASSERT_EQ(screen->type, console_wire::kScreen);
  const auto key = console_wire::TakeMessage(arrived);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->payload, std::string("\0\x48", 2));
  EXPECT_TRUE(arrived.empty());

  LocalScreen copy;
  ASSERT_TRUE(console_wire::ShowScreenPayload(screen->payload, copy));
  EXPECT_EQ(copy.Cells(), door.Cells());
  EXPECT_EQ(copy.At(25, 4), (Cell{'J', 11 | 16, 1}));
  EXPECT_EQ(copy.CursorRow(), 3);
  EXPECT_EQ(copy.CursorCol(), 6);
  EXPECT_TRUE(copy.CursorHidden());
  EXPECT_EQ(copy.Bells(), 1);
  EXPECT_FALSE(console_wire::ShowScreenPayload("short", copy));
}

}  // namespace
}  // namespace tunx::testing

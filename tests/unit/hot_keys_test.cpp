#include "supervision/hot_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/door_test.h"
#include "terminal/program_end.h"

namespace tunx::testing {
namespace {

// Each handler notes its key; the F10 handler can press keys of its own and poll again,
// as the chat does in its loop.
std::string runs;
unsigned pressedDuringF10 = 0;
bool f10MenuOnce = false;
FakeKeyboard* keyboard = nullptr;

void OnF8() { runs += "8"; }
void OnF9() { runs += "9"; }
void OnF10() {
  runs += "10";
  if (f10MenuOnce) {
    f10MenuOnce = false;
    ContinueAtMainMenu();
  }
  if (pressedDuringF10 == 0) return;
  keyboard->PressHotKey(static_cast<HotKey>(pressedDuringF10));
  pressedDuringF10 = 0;
  PollHotKeys();
}

class HotKeysTest : public DoorTest {
 protected:
  HotKeysTest() {
    runs.clear();
    pressedDuringF10 = 0;
    f10MenuOnce = false;
    keyboard = &host->keyboard;
    BindHotKeys(OnF8, OnF9, OnF10);
  }
  ~HotKeysTest() override { BindHotKeys(nullptr, nullptr, nullptr); }

  void Press(unsigned keys) { host->keyboard.PressHotKey(static_cast<HotKey>(keys)); }
};

TEST_F(HotKeysTest, EveryPressedKeyRunsItsHandlerOnce) {
  Press(kHotKeyF10 | kHotKeyF8);
  Press(kHotKeyF8);
  PollHotKeys();
  EXPECT_EQ(runs, "810");
  PollHotKeys();
  EXPECT_EQ(runs, "810");
}

TEST_F(HotKeysTest, AnUnboundKeyDoesNothing) {
  BindHotKeys(nullptr, OnF9, nullptr);
  Press(kHotKeyF8 | kHotKeyF9 | kHotKeyF10);
  PollHotKeys();
  EXPECT_EQ(runs, "9");
}

TEST_F(HotKeysTest, AKeyIsDroppedWhileItsOwnHandlerRunsAndTheOthersStayLive) {
  pressedDuringF10 = kHotKeyF10 | kHotKeyF9;
  Press(kHotKeyF10);
  PollHotKeys();
  EXPECT_EQ(runs, "109");
  PollHotKeys();
  EXPECT_EQ(runs, "109");
}

TEST_F(HotKeysTest, AHandlerLeftByUnwindingCanRunAgain) {
  f10MenuOnce = true;
  Press(kHotKeyF10);
  EXPECT_THROW(PollHotKeys(), BackToMainMenu);
  Press(kHotKeyF10);
  PollHotKeys();
  EXPECT_EQ(runs, "1010");
}

}  // namespace
}  // namespace tunx::testing

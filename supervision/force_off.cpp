#include "supervision/force_off.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "startup/door.h"
#include "startup/number_text.h"
#include "supervision/call_clock.h"
#include "terminal/output.h"

namespace tunx {
namespace {

constexpr std::size_t kLongestAnswer = 255;
constexpr unsigned char kEnter = 13;
constexpr unsigned char kBackspace = 8;

// A line typed at the local keyboard, ended by Enter and echoed on the local screen;
// Backspace rubs out. Sleeps between keys; hot keys pressed meanwhile are dropped, and
// the keys typed after them still count. A console attached from elsewhere that goes
// away presses Enter, so that the call does not wait for a sysop who has left.
std::string ReadTypedLine() {
  Platform& host = Host();
  const std::uint64_t departures = host.keyboard.Departures();
  std::string line;
  for (;;) {
    std::optional<std::string> key = host.keyboard.PollKey();
    if (!key && host.keyboard.Departures() != departures) key = "\r";
    if (!key) {
      if (host.keyboard.TakeHotKeys() != 0) continue;
      host.waiter.Wait(std::nullopt);
      continue;
    }
    const auto code = static_cast<unsigned char>((*key)[0]);
    if (code == kEnter) {
      host.screen.Write("", true);
      return line;
    }
    if (code == kBackspace) {
      if (!line.empty()) {
        line.pop_back();
        host.screen.Write("\x1d \x1d", false);
      }
      continue;
    }
    if (code < 32 || key->size() > 1 || line.size() >= kLongestAnswer) continue;
    line += *key;
    host.screen.Write(*key, false);
  }
}

// The sysop's answer, typed after the prompt; the cursor shows while they type.
std::string AskTheSysop() {
  LocalScreen& screen = Host().screen;
  screen.Write("Minutes till user forced off? [" + NumberText(MinutesLeft()) + " ] ", false);
  const bool hidden = screen.CursorHidden();
  screen.ShowCursor();
  std::string answer = ReadTypedLine();
  if (hidden) screen.HideCursor();
  return answer;
}

void Say(std::string text) {
  Door().ioText = std::move(text);
  SendLine();
}

}  // namespace

void ForceOffDialog() {
  DoorState& door = Door();
  const std::string answer = AskTheSysop();
  if (answer.empty()) return;
  const float minutes = NumberValue(answer);
  Say("YOU MUST BE OFF in" + NumberText(minutes) + " minutes!");
  Say("Please complete what you are doing within that time");
  door.endTime = SecondsOfDay() + minutes * 60;
  ArmTimeWarning();
  Say("");
  door.inputLine.clear();
  door.typeAhead.clear();
}

}  // namespace tunx

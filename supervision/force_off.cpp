#include "supervision/force_off.h"

#include <string>

#include "startup/door.h"
#include "startup/number_text.h"
#include "supervision/call_clock.h"
#include "terminal/output.h"

namespace tunx {
namespace {

// The sysop's answer, typed after the prompt; the cursor shows while they type.
std::string AskTheSysop() {
  LocalScreen& screen = Host().screen;
  screen.Write("Minutes till user forced off? [" + NumberText(MinutesLeft()) + " ] ", false);
  const bool hidden = screen.CursorHidden();
  screen.ShowCursor();
  std::string answer = ReadTypedLine(Host());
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

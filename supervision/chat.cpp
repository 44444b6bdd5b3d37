#include "supervision/chat.h"

#include <cstdint>
#include <optional>
#include <string>

#include "startup/door.h"
#include "supervision/call_clock.h"
#include "supervision/hot_keys.h"
#include "terminal/key_codes.h"
#include "terminal/output.h"
#include "terminal/program_end.h"

namespace tunx {
namespace {

constexpr float kSecondsToFinishTheLine = 240;

void Emit(std::string text) {
  Door().sendText = std::move(text);
  EmitText();
}

// The caller's characters first; the carrier is looked at only when none is waiting. Empty
// when neither side has typed anything.
std::string NextKey() {
  SerialLine& line = Host().line;
  if (line.CharWaiting()) return std::string(1, line.ReadChar());
  CheckCarrier();
  return Host().keyboard.PollKey().value_or(std::string());
}

// Shows a key from either side on both screens; false for the ESC that ends the chat.
bool Pass(const std::string& key) {
  const DoorState& door = Door();
  LocalScreen& screen = Host().screen;
  SerialLine& line = Host().line;
  switch (key[0]) {
    case kEscape:
      return false;
    case kBackspace:
    case kDelete:
      screen.Write(door.localEraseSequence, false);
      line.Write(door.remoteEraseSequence);
      return true;
    default:
      screen.Write(key, false);
      line.Write(key);
      if (key[0] == kEnter) line.Write(door.lineFeed);
      return true;
  }
}

// Sleeps in the platform's wait between keys: an idle chat costs nothing. A console
// attached from elsewhere that goes away ends the chat as its ESC would, so that the
// caller is not left chatting with nobody.
void Converse() {
  const std::uint64_t departures = Host().keyboard.Departures();
  for (;;) {
    PollHotKeys();
    if (Host().keyboard.Departures() != departures) return;
    const std::string key = NextKey();
    if (key.empty()) {
      Host().waiter.Wait(std::nullopt);
      continue;
    }
    if (!Pass(key)) return;
  }
}

}  // namespace

void RunChat() {
  DoorState& door = Door();
  if (door.localMode) return;
  const float secondsLeft = door.endTime - SecondsOfDay();
  const std::string savedText = door.lineSentBefore + door.sendText;
  door.noLineEnd = kFlagOff;
  Emit("");
  Emit("");
  Host().screen.WriteLine("SysOp - Hit ESC to exit chat mode");
  Emit("Yo!  This is " + door.sysopFirstName + ",");
  Converse();
  door.endTime = SecondsOfDay() + secondsLeft;
  door.inputDeadline = SecondsOfDay() + kSecondsToFinishTheLine;
  ArmTimeWarning();
  Emit("");
  door.inputLine.clear();
  Emit("Chat mode terminated");
  Emit(savedText);
}

}  // namespace tunx

#include "terminal/line_input.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "startup/door.h"
#include "startup/number_text.h"
#include "supervision/call_clock.h"
#include "supervision/hot_keys.h"
#include "terminal/output.h"
#include "terminal/program_end.h"

namespace tunx {
namespace {

constexpr std::size_t kLongestLine = 255;
const std::string kLowestKey(1, ' ');
const std::string kHighestKey(1, '\x80');

[[noreturn]] void LogOffForInactivity() {
  DoorState& door = Door();
  door.ioText = "NO INPUT IN " + door.inactivityMinutes + " MINUTES! YOU'RE LOGGED OFF!";
  SendLine();
  EndProgram(ExitStatus::kInactivity);
}

// The next key: the type-ahead first; otherwise, after the carrier check, the local
// keyboard and then the caller. Empty when nothing is waiting.
std::string NextKey() {
  DoorState& door = Door();
  if (!door.typeAhead.empty()) {
    std::string key = door.typeAhead.substr(0, 1);
    door.typeAhead.erase(0, 1);
    return key;
  }
  CheckCarrier();
  if (std::optional<std::string> key = Host().keyboard.PollKey()) return *key;
  if (!door.localMode && Host().line.CharWaiting()) return std::string(1, Host().line.ReadChar());
  return {};
}

// Sleeps until a key or a byte comes, or the moment a time check has something to do; in
// a remote call no longer than the moment the clock has passed the deadline. The time
// checks then run as at the end of an output, so that an idle caller meets the time limit
// and its warnings on time.
void WaitForKey() {
  const DoorState& door = Door();
  std::int64_t wakeAt = NextTimeCheckSecond();
  if (!door.localMode)
    wakeAt = std::min(wakeAt, FirstSecondAfter(door.inputDeadline));
  Host().waiter.Wait(wakeAt);
  RunTimeChecks();
}

void EraseLastCharacter() {
  DoorState& door = Door();
  if (door.inputLine.empty()) return;
  door.inputLine.pop_back();
  Host().screen.Write(door.localEraseSequence, false);
  if (!door.localMode) Host().line.Write(door.remoteEraseSequence);
}

void EchoAndStore(const std::string& key) {
  DoorState& door = Door();
  if (door.localMode || door.snoopOn) Host().screen.Write(key, false);
  if (!door.localMode) Host().line.Write(key);
  if (door.inputLine.size() >= kLongestLine) return;
  door.inputLine += key;
  door.sendText = key;
  door.noLineEnd = kFlagOn;
  CheckCarrier();
}

// "3;A;20" answers this prompt with 3 and leaves A and 20, each with its Enter, for the
// next ones. The type-ahead is empty whenever a typed line ends (typed keys are read only
// then), so it never holds more than one line's worth.
void StackAnswers() {
  DoorState& door = Door();
  const std::size_t cut = door.inputLine.find(';');
  if (cut == std::string::npos) return;
  door.typeAhead += door.inputLine.substr(cut + 1);
  door.inputLine.erase(cut);
  for (char& c : door.typeAhead)
    if (c == ';') c = '\r';
  door.typeAhead += '\r';
}

}  // namespace

void CountInactivityFromNow() {
  DoorState& door = Door();
  // The empty text and 0 agree, as they do from the start. A report from NumberValue that
  // ends the door leaves both as they were.
  if (door.inactivityMinutes != door.inactivityMinutesRead) {
    door.inactivityMinutesValue = NumberValue(door.inactivityMinutes);
    door.inactivityMinutesRead = door.inactivityMinutes;
  }
  door.inputDeadline = SecondsOfDay() + 60 * door.inactivityMinutesValue;
}

std::optional<std::int64_t> OutputDeadlineSecond() {
  const DoorState& door = Door();
  const std::int64_t callEnd = FirstSecondAfter(door.endTime);
  if (door.localMode) return callEnd;
  return std::min(callEnd, FirstSecondAfter(door.inputDeadline));
}

void CheckStalledCaller() {
  const DoorState& door = Door();
  if (door.localMode || !Host().line.Stalled()) return;
  if (SecondsOfDay() > door.inputDeadline) LogOffForInactivity();
}

void ReadLine() {
  DoorState& door = Door();
  door.inputLine.clear();
  CountInactivityFromNow();
  for (;;) {
    PollHotKeys();
    if (SecondsOfDay() > door.inputDeadline && !door.localMode) LogOffForInactivity();
    const std::string key = NextKey();
    if (key.empty()) {
      WaitForKey();
      continue;
    }
    if (key == door.carriageReturn) {
      // The line is finished: a hot key serviced at the end of the Enter's echo must not
      // drop it as a half-typed one.
      const std::string answer = door.inputLine;
      door.sendText.clear();
      door.noLineEnd = kFlagOff;
      EmitText();
      door.inputLine = answer;
      break;
    }
    // Character 127 is what Linux terminals, telnet and ssh clients send for Backspace.
    if (key == "\b" || key == "\a" || key == "\x7f") {
      EraseLastCharacter();
      continue;
    }
    // Compared as text: extended keys (character 0 first) count as below a blank.
    if (key < kLowestKey || key > kHighestKey) continue;
    EchoAndStore(key);
  }
  StackAnswers();
  door.noLineEnd = kFlagOff;
  // Until the next prompt, the caller's silence counts from this answer.
  CountInactivityFromNow();
}

void AskLine() {
  ReadLine();
  Door().ioText = Door().inputLine;
}

}  // namespace tunx

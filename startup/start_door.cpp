#include "startup/start_door.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "errors/error_trap.h"
#include "platform/blanks.h"
#include "platform/error_report.h"
#include "platform/line/uart.h"
#include "startup/door.h"
#include "startup/drop_file.h"
#include "startup/number_text.h"
#include "supervision/call_log.h"
#include "supervision/chat.h"
#include "supervision/force_off.h"
#include "supervision/hot_keys.h"
#include "supervision/status_line.h"

namespace tunx {
namespace {

constexpr float kDefaultLockedSpeed = 19200;
constexpr std::size_t kSpeedCharacters = 5;

std::string UpperCaseWithoutLeadingBlanks(const std::string& tail) {
  std::string text(WithoutLeadingBlanks(tail, " "));
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

void NoteItemThatIsNoNumber(int item, const std::string& text) {
  if (StartsWithNumber(text)) return;
  Host().screen.Note("DOOR.DEF " + DoorDefItem(item) + ": \"" + text +
                     "\" is not a number and counts as 0");
}

}  // namespace

void StartDoor() {
  StartCallLog();
  BindHotKeys(ForceOffDialog, ToggleSnoop, RunChat);
  SetErrorHandler(ErrorTrap);
  ReadStartupFiles();
}

void ReadStartupFiles() {
  DoorState& door = Door();
  door.programTitle = "TUNX Reader";
  door.cursorRow = 0;
  door.cursorCol = 0;
  FillColorMap();
  door.nodeGiven = false;
  ParseCommandLine(Host().commandTail);
  door.startupStage = StartupStage::kConfiguration;
  ReadDoorDef();
  SelectUartPorts();
  DispatchDropFile();
}

// "[node] [/C | /C=speed]": the node number must lead; "/C" alone forces 19200 bps.
void ParseCommandLine(const std::string& tail) {
  DoorState& door = Door();
  const std::string text = UpperCaseWithoutLeadingBlanks(tail);
  const float node = NumberValue(text);
  door.nodeGiven = node > 0;
  door.messageRecordNumber = std::max(node + 1, 2.0f);
  door.lockedSpeed = 0;
  if (text.find("/C") != std::string::npos) door.lockedSpeed = kDefaultLockedSpeed;
  const std::size_t option = text.find("/C=");
  if (option == std::string::npos) return;
  // The speed is at most five characters and ends at the blank after it, so that a word
  // after it ("/C=300 2") does not run into its digits.
  std::string speed = text.substr(option + 3, kSpeedCharacters);
  const std::size_t digits = speed.find_first_not_of(' ');
  if (digits != std::string::npos) speed.erase(std::min(speed.find(' ', digits), speed.size()));
  if (speed.empty()) return;
  // A speed below 1 forces nothing, as a text that is no number does.
  const float forced = NumberValue(speed);
  door.lockedSpeed = forced >= 1 ? forced : 0;
}

// DOOR.DEF holds seven items, one a line as a rule: sysop's first and last name, drop
// file, serial port, BBS name, inactivity minutes and the minutes a caller may stay. An
// unquoted comma splits an item in two and shifts the rest.
void ReadDoorDef() {
  DoorState& door = Door();
  Files& files = Host().files;
  door.startupReading = StartupReading::kDoorDef;
  door.startupReadCount = 0;
  const int file = files.OpenInput("DOOR.DEF", InputKind::kRegularFile);
  const auto next = [&] {
    std::string item = files.ReadItem(file);
    ++door.startupReadCount;
    return item;
  };
  door.sysopFirstName = next();
  door.sysopLastName = next();
  door.dropFilePath = next();
  door.comPort = next();
  door.bbsName = next();
  door.inactivityMinutes = next();
  const std::string minutesAllowed = next();
  files.Close(file);
  door.startupReading = StartupReading::kNothing;
  door.minutesAllowed = NumberValue(minutesAllowed);
  // Both count as 0, which ends a call at its start: the sysop is told, and the call goes
  // on as it always has.
  NoteItemThatIsNoNumber(kInactivityItem, door.inactivityMinutes);
  NoteItemThatIsNoNumber(kMinutesAllowedItem, minutesAllowed);
}

std::string DoorDefItem(int item) {
  static constexpr std::string_view kNames[kDoorDefItems] = {
      "the sysop's first name", "the sysop's last name", "the drop file", "the port",
      "the BBS's name",         "the inactivity minutes", "the minutes a caller may stay"};
  const std::string_view name = item >= 1 && item <= kDoorDefItems ? kNames[item - 1] : "";
  return "item " + std::to_string(item) + " (" + std::string(name) + ")";
}

// The modem registers of the UART at 0x3F8 for "COM1" (exactly), of the one at 0x2F8 for
// every other name, "COM0" included.
void SelectUartPorts() {
  DoorState& door = Door();
  const bool firstPort = door.comPort == "COM1";
  door.modemControlPort = firstPort ? kFirstModemControl : kOtherModemControl;
  door.modemStatusPort = firstPort ? kFirstModemStatus : kOtherModemStatus;
  Host().uart.Attach(door.comPort);
}

// ANSI puts red in bit 0 and blue in bit 2, the PC screen the other way round; bright (8)
// and blinking (16) are the same in both.
void FillColorMap() {
  auto& map = Door().ColorMap;
  for (unsigned i = 0; i < map.size(); ++i)
    map[i] = static_cast<std::uint8_t>((i & ~5u) | ((i & 1u) << 2) | ((i & 4u) >> 2));
}

}  // namespace tunx

#include "startup/link_setup.h"

#include <string>
#include <utility>

#include "platform/error_report.h"
#include "platform/line/port_names.h"
#include "platform/line/uart.h"
#include "reader/menu.h"
#include "startup/door.h"
#include "startup/drop_file.h"
#include "startup/number_text.h"
#include "startup/start_door.h"
#include "supervision/call_clock.h"
#include "supervision/status_line.h"
#include "terminal/line_input.h"
#include "terminal/program_end.h"

namespace tunx {
namespace {

// The sysop calling from the BBS's own keyboard has no carrier; from outside, they do.
void RecogniseSysop(DoorState& door) {
  if (!CallerIsSysop()) return;
  if ((Host().uart.In(door.modemStatusPort) & kCarrierDetectBit) == 0) door.localMode = true;
  door.callerFirstName = door.sysopFirstName;
  door.callerLastName = door.sysopLastName;
}

// Long enough for the sysop to read the notice before the title screen clears it: one to
// two seconds, or until a key is pressed.
void PauseForTheSysop() {
  constexpr std::int64_t kPauseSeconds = 2;
  Host().waiter.Wait(Host().clock.SecondsOfDay() + kPauseSeconds);
}

// A call at the local keyboard with nobody there to answer it (the door started by a
// service, or with the caller's own terminal on standard input and output) would wait for
// ever.
void RequireSysopForLocalCall(const DoorState& door) {
  if (!door.localMode && door.comPort != "COM0") return;
  if (Host().keyboard.Attended()) return;
  Host().screen.Note(
      "No console for a local call (port COM0 or a caller's speed below 1): "
      "start the door from a terminal");
  ExitWithDtr();
}

void OpenLink(DoorState& door) {
  if (door.localMode) return;
  SerialLine& line = Host().line;
  // Output the caller does not take gives way to the call's own deadlines.
  line.SetOutputDeadline(OutputDeadlineSecond);
  const std::string& port = LinePort();
  if (std::string problem = PortNameProblem(port); !problem.empty()) {
    door.startupCause = std::move(problem);
    ReportError(ErrorCode::kBadFileNameOrNumber);
    return;
  }
  line.Open(port + ":" + door.connectSpeed + door.lineSettings);
  // A refusal the trap lets pass would leave a call with nobody to talk to.
  if (!line.IsOpen()) ReportError(ErrorCode::kDeviceFault);
}

}  // namespace

void SetTerminalConstants() {
  DoorState& door = Door();
  door.sendLineFeeds = true;
  door.carriageReturn = "\r";
  door.lineFeed = "\n";
  door.localEraseSequence = "\x1d \x1d";
  door.remoteEraseSequence = "\b \b";
  door.ansiReset = "\x1b[0m";
}

void SetUpLink() {
  DoorState& door = Door();
  door.startupStage = StartupStage::kMessageFileAndLink;
  SplitCallerName();
  CloseDropFile();
  if (door.lockedSpeed != 0 && NumberValue(door.connectSpeed) != 0) {
    door.connectSpeed = NumberText(door.lockedSpeed);
  }
  door.lineSettings = door.eightBitLine == kEightBitLine ? ",N,8,1,CS,DS,CD" : ",E,7,1,CS,DS,CD";
  door.warnMinutes = 5;
  ArmTimeWarning();
  SetTerminalConstants();
  door.localMode = false;
  // A check has read all it reads; what follows looks at the line.
  if (door.checkOnly) throw StartupChecked{};
  RecogniseSysop(door);
  if (SpeedMakesTheCallLocal()) door.localMode = true;
  RequireSysopForLocalCall(door);
  if (door.comPort == "COM0") {
    Host().screen.WriteLine("LOCAL WORKSTATION MODE");
    PauseForTheSysop();
    door.localMode = true;
  }
  OpenLink(door);
  door.startupStage = StartupStage::kNone;

  StartCallClock();
  CountInactivityFromNow();
  CapitaliseName(door.callerFirstName);
  CapitaliseName(door.callerLastName);
  door.startTime = Host().clock.TimeText();
  if (Host().callBegan) Host().callBegan(door.callerFirstName + " " + door.callerLastName, door.startTime);
  if (door.snoopOn || door.localMode) DrawStatusLine();
  try {
    AskColorMode();
    StartCallClock();
    ShowTitleScreen();
  } catch (const BackToMainMenu&) {
    // A failure before the menu first stands continues at the menu all the same.
  }
  RunMainMenu();
}

std::string PortNameProblem(const std::string& port) {
  if (ResolvePortName(port)) return {};
  return "DOOR.DEF " + DoorDefItem(kPortItem) + ": \"" + port +
         "\" is not a port name (COMn, STDIO, TELNET or a device path)";
}

const std::string& LinePort() {
  const DoorState& door = Door();
  return door.socketPort.empty() ? door.comPort : door.socketPort;
}

bool CallerIsSysop() { return Door().callerFirstName == "SYSOP"; }

bool SpeedMakesTheCallLocal() { return NumberValue(Door().connectSpeed) < 1; }

// The first name ends at the first blank, the last name at the first double blank after it;
// a middle name stays at the front of the last name.
void SplitCallerName() {
  DoorState& door = Door();
  const std::string& name = door.callerName;
  const std::size_t firstBlank = name.find(' ');
  if (firstBlank == std::string::npos) {
    door.startupCause =
        "the caller's name \"" + name + "\" has no blank between first and last name";
    ReportError(ErrorCode::kIllegalFunctionCall);
    return;
  }
  const std::string padded = name + "  ";
  const std::size_t lastEnd = padded.find("  ", firstBlank + 1);
  door.callerFirstName = name.substr(0, firstBlank);
  door.callerLastName = padded.substr(firstBlank + 1, lastEnd - firstBlank - 1);
}

// Only A to Z and a to z are letters: every other byte, accented ones included, ends a word.
void CapitaliseName(std::string& name) {
  const auto isUpper = [](unsigned char c) { return c >= 'A' && c <= 'Z'; };
  const auto isLower = [](unsigned char c) { return c >= 'a' && c <= 'z'; };
  bool insideWord = false;
  for (char& ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (!insideWord && isLower(c)) {
      ch = static_cast<char>(c - 32);
    } else if (insideWord && isUpper(c)) {
      ch = static_cast<char>(c + 32);
    }
    insideWord = isUpper(c) || isLower(c);
  }
}

}  // namespace tunx

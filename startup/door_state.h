#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The one record of program-wide state. It is created zeroed when the door starts and lives
// until the door ends; every routine of the door works on its fields.
namespace tunx {

// graphicsMode: the caller can receive ANSI colour; any other value is plain text.
inline constexpr float kGraphicsColor = 2;
inline constexpr float kGraphicsPlain = 1;
// eightBitLine: only exactly -1 is an 8-bit line without parity; anything else is 7 bits
// with even parity.
inline constexpr float kEightBitLine = -1;
inline constexpr float kSevenBitLine = 0;
// The numeric on/off flags (noLineEnd, blinkOn, brightOn, colorOn, warnArmed): only exactly
// 1 is on.
inline constexpr float kFlagOn = 1;
inline constexpr float kFlagOff = 0;

// A hot key's handler, and whether it is running: a key is not serviced again inside its
// own handler.
struct HotKeyBinding {
  void (*handler)() = nullptr;
  bool running = false;
};

// Where start-up is; the stages after kNone come in this order.
enum class StartupStage {
  kNone,
  kConfiguration,
  kSysReader,
  kCallInfoReader,
  kDorInfoReader,
  kMessageFileAndLink,
};

// The colour sequence sent last, kept for the outputs after it in the same colour: while
// colour is on, every output starts with one.
struct ReadyColor {
  // Foreground, background, blink and bright in one number; -1 before the first sequence.
  int color = -1;
  std::array<char, 16> bytes{};
  std::uint8_t length = 0;
};

enum class StartupReading { kNothing, kDoorDef, kDropFile };

struct DoorState {
  // Set during start-up and call set-up.

  // DOOR.DEF items 1 to 6 as read (ReadDoorDef). The sysop's names replace a caller who
  // signs on as SYSOP; dropFilePath's last three characters choose the reader; comPort
  // "COM0" is local workstation mode; bbsName follows "Returning to "; inactivityMinutes
  // is used both as a number and inside the time-out message.
  std::string sysopFirstName;
  std::string sysopLastName;
  std::string dropFilePath;
  std::string comPort;
  std::string bbsName;
  std::string inactivityMinutes;
  // DOOR.DEF item 7 as a number: the minutes the caller may stay (ReadDoorDef).
  float minutesAllowed = 0;
  // The command tail starts with a node number above 0 (ParseCommandLine).
  bool nodeGiven = false;
  // The message file's record of this node's caller: node + 1, at least 2
  // (ParseCommandLine).
  float messageRecordNumber = 0;
  // The speed "/C" or "/C=" forces, in bits per second; 0 when none (ParseCommandLine).
  float lockedSpeed = 0;
  // The UART's modem-control (0x3FC or 0x2FC) and modem-status (0x3FE or 0x2FE) register
  // addresses; 0 until SelectUartPorts has run.
  std::uint16_t modemControlPort = 0;
  std::uint16_t modemStatusPort = 0;
  // The caller's whole name from the drop file (the drop-file reader).
  std::string callerName;
  // The caller's first and last name after the split, sysop substitution and
  // capitalisation (SetUpLink).
  std::string callerFirstName;
  std::string callerLastName;
  // The speed text the line is opened at; a value below 1 is a local call (the drop-file
  // reader; SetUpLink puts the forced speed in).
  std::string connectSpeed;
  // The port name of the socket the BBS handed over as the caller's line (SocketPortName);
  // empty when the line is DOOR.DEF's port (the DOOR32.SYS reader).
  std::string socketPort;
  // kGraphicsColor or kGraphicsPlain (the drop-file reader; the colour question).
  float graphicsMode = 0;
  // kEightBitLine or kSevenBitLine (the drop-file reader).
  float eightBitLine = 0;
  // The local screen mirrors what the caller sees (the drop-file reader; F9).
  bool snoopOn = false;
  // No serial link: the sysop is at the local keyboard (SetUpLink).
  bool localMode = false;
  // ",N,8,1,CS,DS,CD" or ",E,7,1,CS,DS,CD", added to the speed on opening (SetUpLink).
  std::string lineSettings;
  // Always true once the link is set up: a line feed follows every carriage return.
  bool sendLineFeeds = false;
  // The terminal's constants, all set by SetUpLink: "\r", "\n", character 29 + blank +
  // character 29 (local erase), backspace + blank + backspace (caller's erase) and ESC "[0m".
  std::string carriageReturn;
  std::string lineFeed;
  std::string localEraseSequence;
  std::string remoteEraseSequence;
  std::string ansiReset;
  // The time of day the link was set up, HH:MM:SS (SetUpLink).
  std::string startTime;
  // "TUNX Reader", written into every log line (StartDoor).
  std::string programTitle;
  // ANSI colour number (+8 bright, +16 blinking) to the local screen's: red and blue
  // exchanged (FillColorMap, once).
  std::array<std::uint8_t, 32> ColorMap{};
  // The start-up stage running, which chooses the error trap's report; kNone before the
  // configuration and once the line is open (StartDoor, the readers, SetUpLink).
  StartupStage startupStage = StartupStage::kNone;
  // What start-up is reading while it reads DOOR.DEF or the drop file, and how many of its
  // items or lines it has read so far: what the sysop's line after a start-up report tells
  // (ReadDoorDef, OpenDropFile, NextDropLine, CloseDropFile).
  StartupReading startupReading = StartupReading::kNothing;
  int startupReadCount = 0;
  // The drop file's kind as the sysop knows it ("DOOR.SYS", "DOOR32.SYS", ...) and the
  // lines it must have, 0 for the message file's records (OpenDropFile).
  std::string_view dropFileKind;
  int dropFileLines = 0;
  // What the sysop is to fix, when the step that failed knows better than its error code
  // says; shown after the start-up report (the readers, SetUpLink).
  std::string startupCause;
  // A check of the door's folder: start-up stops once the drop file is read, before
  // anything touches the line (RunCheck).
  bool checkOnly = false;

  // Output, input, supervision and the reader.

  // The shared text slot: what SendLine and SendText write, the answer AskLine returns.
  std::string ioText;
  // The text EmitText sends (SendLine, SendText and the routines that call EmitText); kept
  // afterwards as the interrupted work's last text, which a chat sends again (the time
  // warning and the hot keys' handlers put back what they found).
  std::string sendText;
  // kFlagOn: EmitText leaves out the line end; EmitText resets it to kFlagOff.
  float noLineEnd = 0;
  // Row and column (from 1) where the next output starts; 0 is at the cursor. Reset after
  // every SendLine and SendText.
  std::int16_t cursorRow = 0;
  std::int16_t cursorCol = 0;
  // The line ReadLine is collecting; a chat and the force-off dialog drop it.
  std::string inputLine;
  // Keys left over from answers stacked with ";" (ReadLine; the force-off dialog drops
  // them).
  std::string typeAhead;
  // The second of the day after which ReadLine logs the caller off (ReadLine; a chat gives
  // the caller four minutes from its end).
  float inputDeadline = 0;
  // inactivityMinutes as a number, and the text it was worked out from: worked out again
  // only when the text has changed (CountInactivityFromNow, at every prompt).
  std::string inactivityMinutesRead;
  float inactivityMinutesValue = 0;
  // Colours of the next output, ANSI order 0 to 7 (the caller of SendLine; SetColor).
  float fgColor = 0;
  float bgColor = 0;
  // kFlagOn: the next colour change adds blinking, or bright (the caller; SetColor resets
  // blinkOn and sets brightOn).
  float blinkOn = 0;
  float brightOn = 0;
  // The sequence of the colour SetColor sent last (SetColor).
  ReadyColor readyColor;
  // kFlagOn: ANSI colour goes to the caller (StartCallClock, from graphicsMode).
  float colorOn = 0;
  // The second of the day at which the caller's time runs out (StartCallClock,
  // ForceOffDialog; RunChat gives the chat's time back).
  float endTime = 0;
  // The whole minutes left at the last time warning; 5 from the link set-up on
  // (SetUpLink, ArmTimeWarning, CheckTimeWarning).
  float warnMinutes = 0;
  // kFlagOn: the time warning may be shown (ArmTimeWarning; CheckTimeWarning disarms).
  float warnArmed = 0;
  // Lines of the text file written since the last page break (ViewTextFile; the title
  // screen starts it at 0).
  float pageLineCount = 0;
  // The text file chosen from the menu (RunMainMenu).
  std::string viewFileName;
  // The line last read from the text file (ViewTextFile).
  std::string viewLine;
  // Of a text-file line too long for one output, the pieces sent before the one in
  // sendText (of a very long one, the last of them), so that a chat at the end of the line
  // sends it again whole (ViewTextFile, RunChat).
  std::string lineSentBefore;
  // graphicsMode kept while the colour question is asked (AskColorMode).
  float savedGraphicsMode = 0;
  // The sysop's hot keys F8, F9 and F10, in that order (BindHotKeys, PollHotKeys).
  std::array<HotKeyBinding, 3> hotKeys{};

  // Kept by the routines between their calls.

  // The drop file's handle while a reader has it open, 0 otherwise (OpenDropFile,
  // CloseDropFile).
  int dropFile = 0;
  // The text file the viewer has open, 0 when none (ViewTextFile).
  int viewedFile = 0;
  // Set while the time checks run, so that the message one of them sends does not start
  // the checks again (the output routines).
  bool timeChecksRunning = false;
  // Set while the error trap runs; trapFailed: a failure came while it ran, which ends the
  // program with no log line (ErrorTrap).
  bool trapRunning = false;
  bool trapFailed = false;

  // For the call's line in the call log (WriteCallLog).

  // The date (MM-DD-YYYY) and time (HH:MM:SS) the door started, and that second of the
  // day (StartCallLog).
  std::string callStartDate;
  std::string callStartTime;
  std::int64_t callStartSecond = 0;
  // The review files the caller read, and those the door had to create empty, in the order
  // of their first reading, each once (ViewTextFile).
  std::vector<std::string> reviewsRead;
  std::vector<std::string> reviewsCreated;
  // The code of the failure the error trap took last, 0 when none (ErrorTrap).
  int lastErrorCode = 0;
  // The signal that stopped the door, 0 when none (StopOnSignal).
  int stopSignal = 0;
  // The sysop has set the caller's end time with the force-off dialog (ForceOffDialog).
  bool forcedOff = false;
};

}  // namespace tunx

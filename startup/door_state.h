#pragma once

#include <array>
#include <cstdint>
#include <string>

// The one record of program-wide state. It is created zeroed when the door starts and lives
// until the door ends; every routine of the door works on its fields.
namespace tunx {

enum class StartupStage {
  kNone,
  kConfiguration,
  kSysReader,
  kCallInfoReader,
  kDorInfoReader,
  kMessageFileAndLink,
};

struct DoorState {
  // Set during start-up and call set-up.
  std::string sysopFirstName;
  std::string sysopLastName;
  std::string dropFilePath;
  std::string comPort;
  std::string bbsName;
  std::string inactivityMinutes;
  float minutesAllowed = 0;
  bool nodeGiven = false;
  float messageRecordNumber = 0;
  float lockedSpeed = 0;
  std::uint16_t modemControlPort = 0;
  std::uint16_t modemStatusPort = 0;
  std::string callerName;
  std::string callerFirstName;
  std::string callerLastName;
  std::string connectSpeed;
  float graphicsMode = 0;
  float eightBitLine = 0;
  bool snoopOn = false;
  bool localMode = false;
  std::string lineSettings;
  bool sendLineFeeds = false;
  std::string carriageReturn;
  std::string lineFeed;
  std::string localEraseSequence;
  std::string remoteEraseSequence;
  std::string ansiReset;
  std::string startTime;
  std::string programTitle;
  std::array<std::uint8_t, 32> ColorMap{};
  StartupStage startupStage = StartupStage::kNone;

  // Output, input, supervision and the reader.
  std::string ioText;
  std::string sendText;
  float noLineEnd = 0;
  std::int16_t cursorRow = 0;
  std::int16_t cursorCol = 0;
  std::string inputLine;
  std::string typeAhead;
  float inputDeadline = 0;
  float fgColor = 0;
  float bgColor = 0;
  float blinkOn = 0;
  float brightOn = 0;
  float colorOn = 0;
  float endTime = 0;
  float warnMinutes = 0;
  float warnArmed = 0;
  float pageLineCount = 0;
  std::string viewFileName;
  std::string viewLine;
  float savedGraphicsMode = 0;
};

}  // namespace tunx

/*
 * Checks the door's start, first step by step and then as a whole. ParseCommandLine takes the node
 * and a forced speed from the command tail, ReadDoorDef fills the state from the seven items of
 * DOOR.DEF, and SelectUartPorts turns the COM port's name into register addresses. StartDoor
 * brings these together, and the configuration must be complete before the drop file is looked
 * for, since DOOR.DEF names that file. Error codes are collected in a list that the fixture
 * empties before each test.
 */
#include "startup/start_door.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors/error_trap.h"
#include "fakes/door_test.h"
#include "platform/error_report.h"
#include "unit/call_test.h"

namespace tunx::testing {
namespace {

using ::testing::ElementsAre;

std::vector<int> reported;
void RecordError(int code) { reported.push_back(code); }

class ConfigurationTest : public DoorTest {
 protected:
  ConfigurationTest() {
    reported.clear();
    SetErrorHandler(RecordError);
  }
};

struct TailCase {
  const char* tail;
  bool nodeGiven;
  // The node number plus one, because record 1 of the message file is the BBS's own. Without a
  // usable node it is 2, the first node's record.
  float messageRecordNumber;
  float lockedSpeed;
};

TEST_F(ConfigurationTest, TheCommandTailGivesTheNodeAndTheForcedSpeed) {
  // Only a positive number at the start of the tail counts as a node, so the 2 in "/C=300 2" is
  // not one. A bare /C, or /C= with nothing behind it, gives 19200, while blanks or letters after
  // the equals sign give 0. Blanks before the speed are skipped and one after it ends it. Of
  // 115200 the first five digits remain, 11520. Negative, zero and fractional speeds all give 0.
  const TailCase cases[] = {
      {"", false, 2, 0},          {"3", true, 4, 0},           {"-2", false, 2, 0},
      {"0", false, 2, 0},         {"  5", true, 6, 0},         {"/C", false, 2, 19200},
      {"/c", false, 2, 19200},    {"/C=300", false, 2, 300},   {"/c=2400", false, 2, 2400},
      {"/C=", false, 2, 19200},   {"/C=XYZ", false, 2, 0},     {"/C=115200", false, 2, 11520},
      {"2 /C=300", true, 3, 300}, {"/C=300 2", false, 2, 300}, {"1 /C=", true, 2, 19200},
      {"4 /X", true, 5, 0},       {"/C= 300", false, 2, 300},  {"/C=   ", false, 2, 0},
      {"/C=-9600", false, 2, 0},  {"/C=0", false, 2, 0},       {"/C=.5", false, 2, 0},
  };
  for (const TailCase& c : cases) {
    // A value that no case expects, so that an expected 0 must have been written by this call.
    state.lockedSpeed = -1;
    ParseCommandLine(c.tail);
    EXPECT_EQ(state.nodeGiven, c.nodeGiven) << '"' << c.tail << '"';
    EXPECT_EQ(state.messageRecordNumber, c.messageRecordNumber) << '"' << c.tail << '"';
    EXPECT_EQ(state.lockedSpeed, c.lockedSpeed) << '"' << c.tail << '"';
  }
  EXPECT_TRUE(reported.empty());
}

// Quotes keep the comma inside the BBS name and are dropped themselves. The inactivity time stays
// text, while the minutes allowed become a number.
TEST_F(ConfigurationTest, DoorDefHoldsSevenItems) {
  host->WriteFile("DOOR.DEF",
                  "Orla\r\nPenhale\r\nC:\\PCB\\PCBOARD.SYS\r\nCOM1\r\n\"Smith, Jones BBS\"\r\n"
                  "3\r\n2.5\r\n");
  ReadDoorDef();
  EXPECT_EQ(state.sysopFirstName, "Orla");
  EXPECT_EQ(state.sysopLastName, "Penhale");
  EXPECT_EQ(state.dropFilePath, "C:\\PCB\\PCBOARD.SYS");
  EXPECT_EQ(state.comPort, "COM1");
  EXPECT_EQ(state.bbsName, "Smith, Jones BBS");
  EXPECT_EQ(state.inactivityMinutes, "3");
  EXPECT_EQ(state.minutesAllowed, 2.5f);
  EXPECT_TRUE(reported.empty());
}

// The comma ends an item just as a line end does, and the blank after it is dropped. Every later
// item moves up by one: the 3 meant for inactivity becomes the minutes allowed, and 45 is not
// used.
TEST_F(ConfigurationTest, AnUnquotedCommaShiftsTheLaterItems) {
  host->WriteFile("DOOR.DEF", "Orla\nPenhale\nPCBOARD.SYS\nCOM2\nSmith, Jones BBS\n3\n45\n");
  ReadDoorDef();
  EXPECT_EQ(state.bbsName, "Smith");
  EXPECT_EQ(state.inactivityMinutes, "Jones BBS");
  EXPECT_EQ(state.minutesAllowed, 3);
}

TEST_F(ConfigurationTest, AMinutesItemThatIsNoNumberAllowsNone) {
  host->WriteFile("DOOR.DEF", "A\nB\nC.SYS\nCOM0\nBBS\n5\nLOTS\n");
  ReadDoorDef();
  EXPECT_EQ(state.minutesAllowed, 0);
  EXPECT_TRUE(reported.empty());
}

TEST_F(ConfigurationTest, AShortDoorDefReportsReadingPastTheEnd) {
  host->WriteFile("DOOR.DEF", "Orla\nPenhale\nPCBOARD.SYS\nCOM1\nBBS\n");
  ReadDoorDef();
  // Five of the seven items are there, and each of the two missing ones is reported separately.
  EXPECT_EQ(reported, (std::vector<int>{ErrorCode::kInputPastEnd, ErrorCode::kInputPastEnd}));
}

TEST_F(ConfigurationTest, AMissingDoorDefReportsFileNotFound) {
  ReadDoorDef();
  ASSERT_FALSE(reported.empty());
  // Only the first report is fixed here; further ones may follow it.
  EXPECT_EQ(reported.front(), ErrorCode::kFileNotFound);
}

struct PortCase {
  const char* comPort;
  std::uint16_t control;
  std::uint16_t status;
};

TEST_F(ConfigurationTest, OnlyCom1SelectsTheFirstUart) {
  // The name must match exactly: lower case or a trailing blank already leads to the second UART.
  // In both pairs the status register lies two above the control register.
  const PortCase cases[] = {
      {"COM1", 1020, 1022}, {"com1", 764, 766}, {"COM1 ", 764, 766},
      {"COM2", 764, 766},   {"COM0", 764, 766}, {"", 764, 766},
  };
  for (const PortCase& c : cases) {
    state.comPort = c.comPort;
    SelectUartPorts();
    EXPECT_EQ(state.modemControlPort, c.control) << '"' << c.comPort << '"';
    EXPECT_EQ(state.modemStatusPort, c.status) << '"' << c.comPort << '"';
    EXPECT_EQ(host->uart.attached, c.comPort);
  }
  // Choosing the ports writes to no register.
  EXPECT_TRUE(host->uart.writes.empty());
}

using StartDoorTest = DoorTest;

TEST_F(StartDoorTest, WithoutDoorDefTheDoorSaysSoAndEndsWithoutTouchingARegister) {
  EXPECT_EQ(EndStatus(StartDoor), ExitStatus::kError);
  EXPECT_EQ(host->screen.RowText(1), "ERROR WITH DOOR's DEF FILE");
  // The report, then the line that tells the sysop what to fix.
  EXPECT_THAT(host->screen.Notes(),
              ElementsAre("ERROR WITH DOOR's DEF FILE",
                          "no DOOR.DEF in " + host->Folder() +
                              ": start the door in its own folder, the one that holds DOOR.DEF"));
  EXPECT_EQ(host->uart.reads, 0);
  EXPECT_TRUE(host->uart.writes.empty());
  // The title and the colour table are set even though the start fails at DOOR.DEF, so the error
  // path can rely on them.
  EXPECT_EQ(state.programTitle, "TUNX Reader");
  EXPECT_EQ(state.ColorMap[1], 4);
}

TEST_F(StartDoorTest, TheConfigurationIsReadBeforeTheDropFileIsChosen) {
  host->platform.commandTail = "3 /C=300";
  // The drop file named here does not exist, which stops the start right after the configuration
  // and leaves the state open to inspection.
  host->WriteFile("DOOR.DEF", "PAT\nKEEPER\nNOWHERE.SYS\nCOM1\nNight Owl BBS\n5\n60\n");
  EXPECT_EQ(EndStatus(StartDoor), ExitStatus::kError);
  EXPECT_EQ(host->screen.RowText(1), "ERROR WITH PCBoard.SYS FILE: NOWHERE.SYS");
  EXPECT_THAT(host->screen.Notes(),
              ElementsAre("ERROR WITH PCBoard.SYS FILE: NOWHERE.SYS",
                          "the DOOR.SYS drop file " + host->Folder() + "/NOWHERE.SYS is missing"));
  EXPECT_TRUE(state.nodeGiven);
  // Node 3 from the tail, plus one for the BBS's own record.
  EXPECT_EQ(state.messageRecordNumber, 4);
  EXPECT_EQ(state.lockedSpeed, 300);
  EXPECT_EQ(state.minutesAllowed, 60);
  // DTR raised on the first UART, the one that "COM1" chose.
  const std::vector<std::pair<std::uint16_t, std::uint8_t>> writes = {{1020, 1}};
  EXPECT_EQ(host->uart.writes, writes);
}

}  // namespace
}  // namespace tunx::testing

#include <termios.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "e2e/door_call_fixture.h"

namespace tunx::e2e {
namespace {

// A text drop file of `count` lines: the given ones, filler for the rest.
std::string TextDropFile(const std::map<int, std::string>& lines, int count) {
  std::string bytes;
  for (int n = 1; n <= count; ++n) {
    const auto given = lines.find(n);
    bytes += (given != lines.end() ? given->second : "FILLER " + std::to_string(n)) + "\r\n";
  }
  return bytes;
}

// The RBBS message file: the BBS's own record, then node 1's caller in record 2.
std::string MessageFile() {
  std::string node(128, ' ');
  node.replace(0, 11, "MARY BROOKS");
  node.replace(41, 2, "-1");  // 8 data bits, no parity
  node.replace(52, 2, " 1");  // no colour
  node.replace(57, 2, " 0");  // snoop off
  node.replace(59, 4, "1200");
  return std::string(128, '\0') + node;
}

struct FamilyCase {
  const char* name;
  const char* dropFilePath;
  std::string dropFile;
  std::vector<std::string> args;
  speed_t speed;
  bool sevenBits;
  std::optional<std::string> colorAnswer;  // nothing: the question must not be asked
  bool colorOn;
};

void PrintTo(const FamilyCase& c, std::ostream* out) { *out << c.name; }

const FamilyCase kFamilies[] = {
    {"SysFile", "PCBOARD.SYS",
     TextDropFile({{2, "2400"}, {3, "7"}, {10, "ANN LEE"}, {20, "GR"}}, 31), {"1"}, B2400, true,
     std::nullopt, true},
    {"CallInfo", "CALLINFO.BBS",
     TextDropFile({{1, "Ann Lee"}, {6, "COLOR"}, {27, "8"}, {28, "REMOTE"}, {31, "38400"}}, 31),
     {"1"}, B38400, false, std::nullopt, true},
    {"DorInfo", "DORINFO1.DEF",
     TextDropFile({{4, "COM1"}, {5, "9600 BAUD,E,7,1"}, {7, "ANN"}, {8, "LEE"}, {10, "0"}}, 13),
     {"1"}, B9600, true, std::nullopt, false},
    {"DorInfoForcedSpeed", "dorinfo1.def",
     TextDropFile({{4, "COM1"}, {5, "2400 BAUD,N,8,1"}, {7, "ANN"}, {8, "LEE"}, {10, "1"}}, 12),
     {"1", "/C=57600"}, B57600, false, "y\r", true},
    {"MessageFile", "MESSAGES", MessageFile(), {"1"}, B1200, false, "n\r", false},
};

class DropFileFamily : public DoorCallTest, public ::testing::WithParamInterface<FamilyCase> {};

TEST_P(DropFileFamily, OpensTheCallersLineAndGoesThroughTheVisit) {
  const FamilyCase& c = GetParam();
  def.dropFilePath = c.dropFilePath;
  folder.WriteDoorDef(def);
  folder.Write(c.dropFilePath, c.dropFile);
  DoorLaunch launch;
  launch.args = c.args;
  Launch(launch);

  CallerBytes expected(true);
  ASSERT_NO_FATAL_FAILURE(ReachTitle(expected, c.colorAnswer, c.colorOn));

  // A pseudo-terminal keeps 8 data bits whatever it is asked; a 7-bit line strips the
  // eighth bit of what it receives.
  const termios mode = door->CallerLineMode();
  EXPECT_EQ(cfgetospeed(&mode), c.speed);
  EXPECT_EQ(cfgetispeed(&mode), c.speed);
  EXPECT_EQ((mode.c_iflag & ISTRIP) != 0, c.sevenBits);

  ASSERT_NO_FATAL_FAILURE(ExpectMenuAfter("c\r", expected));
  ReturnToBbs(expected, def.bbsName);
  EXPECT_FALSE(folder.Exists("ERRORS.DOR"));
}

INSTANTIATE_TEST_SUITE_P(Families, DropFileFamily, ::testing::ValuesIn(kFamilies),
                         [](const auto& info) { return std::string(info.param.name); });

// Speeds a modem connects at and texts a BBS writes: none refuses the call.
struct SpeedCase {
  const char* name;
  const char* speed;
  unsigned rate;
};

void PrintTo(const SpeedCase& c, std::ostream* out) { *out << c.name; }

const SpeedCase kSpeeds[] = {
    {"V32bis", "14400", 14400}, {"V34", "28800", 28800},   {"V34At31200", "31200", 31200},
    {"V34At33600", "33600", 33600}, {"WithBaud", "2400 BAUD", 2400},
};

class ConnectSpeed : public DoorCallTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(ConnectSpeed, OpensTheLineAtTheCallersRate) {
  const SpeedCase& c = GetParam();
  def.dropFilePath = "PCBOARD.SYS";
  folder.WriteDoorDef(def);
  folder.Write(def.dropFilePath, TextDropFile({{2, c.speed}, {10, "ANN LEE"}, {20, "GR"}}, 31));
  DoorLaunch launch;
  launch.args = {"1"};
  Launch(launch);

  CallerBytes expected(true);
  ASSERT_NO_FATAL_FAILURE(ReachTitle(expected, std::nullopt, true));
  EXPECT_EQ(door->CallerLineRate(), c.rate);
  ASSERT_NO_FATAL_FAILURE(ExpectMenuAfter("c\r", expected));
  ReturnToBbs(expected, def.bbsName);
  EXPECT_FALSE(folder.Exists("ERRORS.DOR"));
}

INSTANTIATE_TEST_SUITE_P(Speeds, ConnectSpeed, ::testing::ValuesIn(kSpeeds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tunx::e2e

/*
 * Feeds the door a message file built in memory and checks what it takes from a node's 128-byte
 * record. ParseCommandLine must run before Call wherever a test needs a certain node, because the
 * command tail decides which record is read. The first table varies one field of a single record
 * at a time, and the second varies the command tail over three nodes' records. The remaining tests
 * give files in which the wanted record is missing, cut short or has an unusable name, and expect
 * the startup report.
 */
#include <string>
#include <vector>

#include "startup/start_door.h"
#include "unit/drop_file_test.h"

namespace tunx::testing {
namespace {

// One node's record: the five fields at their positions, blanks everywhere else.
struct NodeRecord {
  std::string name = "JOHN SMITH";  // positions 1 to 31
  std::string lineBits = "-1";      // 42 and 43
  std::string graphics = " 2";      // 53 and 54
  std::string snoop = "-1";         // 58 and 59
  std::string speed = " 300";       // 60 to 63

  // The offsets are the positions less one, so position 42 is offset 41. Each value except the
  // name must be exactly as wide as its field: a longer or shorter one would shift the fields
  // after it and change the record's 128 bytes.
  std::string Bytes() const {
    std::string record(128, ' ');
    record.replace(0, name.size(), name);
    record.replace(41, 2, lineBits);
    record.replace(52, 2, graphics);
    record.replace(57, 2, snoop);
    record.replace(59, 4, speed);
    return record;
  }
};

// Record 1 belongs to the BBS itself; the nodes' records follow it.
std::string MessageFile(const std::vector<NodeRecord>& nodes) {
  std::string file(128, '\0');
  file.replace(0, 10, "CHECKPOINT");
  for (const NodeRecord& node : nodes) file += node.Bytes();
  return file;
}

// Lets a table row name just the field it changes: Node({.snoop = " 0"}) keeps the defaults of the
// other four.
NodeRecord Node(NodeRecord record) { return record; }

struct RecordCase {
  const char* name;
  NodeRecord record;
  ReaderFields fields;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name when a test fails.
void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.name; }

// The name field is expected whole, with its padding: 10 letters and 21 blanks make 31.
const std::string kJohn = "JOHN SMITH" + std::string(21, ' ');

// The expected values stand in another order than the record's: name, speed, graphics, line bits,
// snoop. The speed stays text with its blanks, and the long name fills all 31 positions yet still
// has blanks between its words.
const RecordCase kRecordCases[] = {
    {"RemoteCaller", {}, {kJohn, " 300", 2, -1, true}},
    {"SevenBitsEvenParity", Node({.lineBits = " 0"}), {kJohn, " 300", 2, 0, true}},
    {"NoColour", Node({.graphics = " 1"}), {kJohn, " 300", 1, -1, true}},
    {"GraphicsNumberKeptAsItIs", Node({.graphics = " 3"}), {kJohn, " 300", 3, -1, true}},
    {"SnoopOff", Node({.snoop = " 0"}), {kJohn, " 300", 2, -1, false}},
    {"SnoopAnyOtherNumber", Node({.snoop = " 1"}), {kJohn, " 300", 2, -1, true}},
    {"FourDigitSpeed", Node({.speed = "2400"}), {kJohn, "2400", 2, -1, true}},
    {"SpeedOfFourBlanksIsLocal", Node({.speed = "    "}), {kJohn, "    ", 2, -1, true}},
    {"FullLengthName", Node({.name = "MARGARET ALEXANDRA WORTHINGTONS"}),
     {"MARGARET ALEXANDRA WORTHINGTONS", " 300", 2, -1, true}},
};

class MessageRecordTest : public DropFileTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(MessageRecordTest, SetsTheFieldsAndOpensTheLine) {
  ParseCommandLine("");
  EXPECT_EQ(Call("MESSAGES", MessageFile({GetParam().record})), ExitStatus::kReturnedToBbs);
  ExpectFields(GetParam().fields);
}

INSTANTIATE_TEST_SUITE_P(Fields, MessageRecordTest, ::testing::ValuesIn(kRecordCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct NodeCase {
  const char* commandTail;
  const char* caller;  // whose record is read
};

class MessageRecordNodeTest : public DropFileTest, public ::testing::WithParamInterface<NodeCase> {};

// Node n is record n + 1, so "2" reads the third record. Zero, a negative number and an empty tail
// fall back to the first node, and "2.4" counts as 2.
TEST_P(MessageRecordNodeTest, ReadsTheRecordAfterTheNodeNumber) {
  ParseCommandLine(GetParam().commandTail);
  Call("MESSAGES", MessageFile({Node({.name = "NODE ONE"}), Node({.name = "NODE TWO"}),
                                Node({.name = "NODE THREE"})}));
  EXPECT_EQ(state.callerFirstName + " " + state.callerLastName, GetParam().caller);
}

INSTANTIATE_TEST_SUITE_P(CommandTails, MessageRecordNodeTest,
                         ::testing::Values(NodeCase{"", "Node One"}, NodeCase{"0", "Node One"},
                                           NodeCase{"1", "Node One"}, NodeCase{"2", "Node Two"},
                                           NodeCase{"3", "Node Three"}, NodeCase{"-2", "Node One"},
                                           NodeCase{"2.4", "Node Two"}));

using MessageFileTest = DropFileTest;

const std::string kReport = "ERRROR WITH RBBS's MESSAGE FILE ";

TEST_F(MessageFileTest, ANodeWithoutARecordIsReported) {
  ParseCommandLine("3");
  // Node 3 needs record 4, but the file ends after record 3.
  EXPECT_EQ(Call("MESSAGES", MessageFile({{}, {}})), ExitStatus::kError);
  ExpectStartupReport(kReport + "MESSAGES");
}

TEST_F(MessageFileTest, AShortLastRecordIsReported) {
  ParseCommandLine("1");
  // Two records are 256 bytes, so cutting at 255 leaves record 2 a single byte short.
  EXPECT_EQ(Call("MESSAGES", MessageFile({{}}).substr(0, 255)), ExitStatus::kError);
  ExpectStartupReport(kReport + "MESSAGES");
}

TEST_F(MessageFileTest, ANameWithoutABlankIsReported) {
  EXPECT_EQ(Call("MESSAGES", MessageFile({Node({.name = std::string(31, 'X')})})), ExitStatus::kError);
  ExpectStartupReport(kReport + "MESSAGES");
}

TEST_F(MessageFileTest, RecordOneIsNeverTheCallers) {
  // Only the BBS's record: node 0 reads record 2, which is not there.
  EXPECT_EQ(Call("MESSAGES", MessageFile({})), ExitStatus::kError);
  ExpectStartupReport(kReport + "MESSAGES");
}

}  // namespace
}  // namespace tunx::testing

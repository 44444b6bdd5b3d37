/*
 * Checks reading fixed-length records by number, on a file whose last record is cut short, and the
 * codes for numbers that name no full record.
 */
#include <climits>

#include "platform/error_report.h"
#include "tests/platform/files_fixture.h"

namespace tunx::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string Record(char fill) { return std::string(128, fill); }

// Five full records, A to E, and 60 bytes of a sixth.
class RecordsTest : public FilesTest {
 protected:
  RecordsTest() {
    Write("MESSAGES", Record('A') + Record('B') + Record('C') + Record('D') + Record('E') +
                          std::string(60, 'F'));
    handle_ = files_.OpenInput("MESSAGES");
  }
  int handle_ = 0;
};

TEST_F(RecordsTest, RecordsAreReadByNumberFromOne) {
  EXPECT_EQ(files_.ReadRecord(handle_, 2), Record('B'));
  EXPECT_EQ(files_.ReadRecord(handle_, 5), Record('E'));
  EXPECT_EQ(files_.ReadRecord(handle_, 1), Record('A'));
  // With a length of 64, record 3 starts at byte (3 - 1) * 64 = 128, which is where the B bytes
  // begin.
  EXPECT_EQ(files_.ReadRecord(handle_, 3, 64), std::string(64, 'B'));
  EXPECT_THAT(TakeCodes(), IsEmpty());
  // Reading records leaves the file's line reading at its start.
  EXPECT_EQ(files_.ReadLine(handle_).substr(0, 3), "AAA");
}

TEST_F(RecordsTest, RecordsPastTheEndOrWithoutANumberAreReported) {
  struct Case {
    long number;
    int code;
  };
  // The file holds 5 * 128 + 60 = 700 bytes, and record 6 would need 768. For LONG_MAX the byte
  // position does not fit in a long, yet it must still count as past the end.
  const Case cases[] = {
      {6, ErrorCode::kInputPastEnd},  // only 60 of its 128 bytes exist
      {7, ErrorCode::kInputPastEnd},
      {LONG_MAX, ErrorCode::kInputPastEnd},
      {0, ErrorCode::kBadFileNameOrNumber},
      {-3, ErrorCode::kBadFileNameOrNumber},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(files_.ReadRecord(handle_, c.number), "");
    EXPECT_THAT(TakeCodes(), ElementsAre(c.code));
  }
}

}  // namespace
}  // namespace tunx::testing

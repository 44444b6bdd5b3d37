#include "startup/message_file_record.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

#include "platform/error_report.h"
#include "startup/door.h"
#include "startup/drop_file.h"
#include "startup/link_setup.h"
#include "startup/number_text.h"

namespace tunx {
namespace {

// A field of the record by its 1-based first position and its width.
std::string Field(const std::string& record, std::size_t first, std::size_t width) {
  return record.substr(first - 1, width);
}

}  // namespace

long RecordNumber() {
  const float number = std::nearbyint(Door().messageRecordNumber);
  constexpr auto kLast = std::numeric_limits<long>::max();
  if (!(number < static_cast<float>(kLast))) return kLast;
  return static_cast<long>(number);
}

void ReadMessageRecord() {
  DoorState& door = Door();
  door.startupStage = StartupStage::kMessageFileAndLink;
  OpenDropFile(kMessageFileKind);
  const std::string record = Host().files.ReadRecord(DropFile(), RecordNumber(), kRecordLength);
  // A read failure the trap passes over leaves no record, and the call must not go on
  // with fields that were never read.
  if (record.size() != kRecordLength) ReportError(ErrorCode::kInputPastEnd);
  door.connectSpeed = Field(record, 60, 4);
  // The record holds both in the door's own numbers (kGraphicsColor, kEightBitLine, ...),
  // taken as they are: any other number counts as the plain text or 7-bit line it means.
  door.graphicsMode = NumberValue(Field(record, 53, 2));
  door.eightBitLine = NumberValue(Field(record, 42, 2));
  door.snoopOn = NumberValue(Field(record, 58, 2)) != 0;
  door.callerName = Field(record, 1, 31);
  SetUpLink();
}

}  // namespace tunx

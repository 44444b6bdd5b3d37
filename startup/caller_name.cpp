#include <string>

#include "platform/error_report.h"
#include "startup/door.h"
#include "startup/link_setup.h"

namespace tunx {

// The first name ends at the first blank, the last name at the first double blank after it;
// a middle name stays at the front of the last name.
void SplitCallerName() {
  DoorState& door = Door();
  const std::string& name = door.callerName;
  const std::size_t firstBlank = name.find(' ');
  if (firstBlank == std::string::npos) {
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

#include <algorithm>
#include <string>

#include "startup/door.h"
#include "startup/number_text.h"
#include "startup/start_door.h"

namespace tunx {
namespace {

constexpr float kDefaultLockedSpeed = 19200;
constexpr std::size_t kSpeedCharacters = 5;

std::string UpperCaseWithoutLeadingBlanks(const std::string& tail) {
  std::string text = tail.substr(std::min(tail.find_first_not_of(' '), tail.size()));
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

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

}  // namespace tunx

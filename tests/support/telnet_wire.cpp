/*
 * Splits a telnet stream into data and commands, one byte at a time through a small state machine.
 * The position and the state last between calls, so a command cut in two by a read is finished by
 * the next call. For that, `raw` must be the whole stream so far, grown at its end, and not just
 * the new bytes.
 */
#include "support/telnet_wire.h"

namespace tunx::e2e {
namespace {

constexpr unsigned char kIac = 255;
constexpr unsigned char kSb = 250;
constexpr unsigned char kSe = 240;
constexpr unsigned char kWill = 251;

}  // namespace

void TelnetWire::Take(const std::string& raw, std::string& data, std::string& commands) {
  for (; taken_ < raw.size(); ++taken_) {
    const char c = raw[taken_];
    const auto byte = static_cast<unsigned char>(c);
    switch (state_) {
      case State::kData:
        if (byte == kIac) {
          state_ = State::kCommand;
        } else {
          data += c;
        }
        break;
      case State::kCommand:
        if (byte == kIac) {
          data += c;
          state_ = State::kData;
          break;
        }
        commands += static_cast<char>(kIac);
        commands += c;
        // 255 251 1 is kept as three bytes, while 255 249 is complete after two. 250 opens a block
        // that runs to 255 240.
        state_ = byte == kSb ? State::kSub : byte >= kWill ? State::kOption : State::kData;
        break;
      case State::kOption:
        commands += c;
        state_ = State::kData;
        break;
      case State::kSub:
        commands += c;
        if (byte == kIac) state_ = State::kSubCommand;
        break;
      case State::kSubCommand:
        commands += c;
        // A doubled 255 inside the block does not end it.
        state_ = byte == kSe ? State::kData : State::kSub;
        break;
    }
  }
}

}  // namespace tunx::e2e

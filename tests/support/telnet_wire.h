#pragma once

#include <cstddef>
#include <string>

// The caller's side of a telnet line, taken apart as a telnet client does: data bytes
// (a doubled 255 is one 255) and the commands between them, each kept whole.
namespace tunx::e2e {

class TelnetWire {
 public:
  // Takes the bytes of `raw` not taken yet.
  void Take(const std::string& raw, std::string& data, std::string& commands);

 private:
  enum class State { kData, kCommand, kOption, kSub, kSubCommand };
  std::size_t taken_ = 0;
  State state_ = State::kData;
};

}  // namespace tunx::e2e

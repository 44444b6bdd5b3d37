#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/console/console.h"
#include "platform/console/console_server.h"
#include "platform/console/keyboard.h"

// The sysop's keyboard as the door reads it: the console's keys, or those of a console
// attached on the node's socket when the door has no terminal, counted as the door takes
// them, so that the waiter can tell keys the door has left waiting from keys it has not yet
// been woken for.
namespace tunx {

class CountedKeyboard : public Keyboard {
 public:
  // `attended` tells whether the console runs; by default, whether it has started. The
  // server, when there is one, stands in for a console that has not started.
  explicit CountedKeyboard(Console& console, std::function<bool()> attended = {},
                           ConsoleServer* server = nullptr)
      : console_(console), attended_(std::move(attended)), server_(server) {}

  std::optional<std::string> PollKey() override {
    std::optional<std::string> key = OnServer() ? server_->PollKey() : console_.PollKey();
    if (key) ++taken_;
    return key;
  }
  unsigned TakeHotKeys() override {
    const unsigned pressed = OnServer() ? server_->TakeHotKeys() : console_.TakeHotKeys();
    if (pressed != 0) ++taken_;
    return pressed;
  }
  bool Attended() override { return attended_ ? attended_() : console_.Started(); }
  std::uint64_t Departures() const override { return server_ ? server_->Departures() : 0; }
  ConsoleServer* Server() const { return server_; }
  // How many keys and hot-key presses the door has taken so far.
  std::uint64_t Taken() const { return taken_; }

 private:
  bool OnServer() const { return server_ != nullptr && !console_.Started(); }

  Console& console_;
  std::function<bool()> attended_;
  ConsoleServer* server_;
  std::uint64_t taken_ = 0;
};

}  // namespace tunx

#pragma once

#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/console/keyboard.h"
#include "platform/console/local_screen.h"
#include "platform/line/serial_line.h"
#include "platform/system_log.h"
#include "platform/line/uart.h"
#include "platform/waiter.h"

// Everything the door asks of the machine it runs on, real or faked for tests.
namespace tunx {

struct Platform {
  LocalScreen& screen;
  Keyboard& keyboard;
  SerialLine& line;
  Uart& uart;
  Clock& clock;
  Files& files;
  Waiter& waiter;
  // The program's arguments joined by single blanks.
  std::string commandTail;
  // The sysop's switch for callers on plain terminals, which ignore the form feed: every
  // clear screen also carries the ANSI clear and home.
  bool ansiClear = false;
  // The system log the call lines go to as well; nullptr for none.
  SystemLog* systemLog = nullptr;
  // Told the caller's name and the time the call began, once both are known, for the
  // list of running nodes; may be empty.
  std::function<void(const std::string& caller, const std::string& since)> callBegan = nullptr;
};

}  // namespace tunx

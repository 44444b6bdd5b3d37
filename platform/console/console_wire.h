#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console/local_screen.h"

// What a door and a remote console (`tunx --console N`) say to each other on the node's
// socket: messages of a type byte, a two-byte length (high byte first) and that many bytes.
// The door sends its whole local screen, at most once per wait; the console sends the
// sysop's keys already decoded into the door's PC keys and hot keys.
namespace tunx::console_wire {

enum Type : char {
  // From a console.
  kAttach = 'A',   // take over the node's console
  kList = 'L',     // ask what call the node serves, then part
  kKey = 'K',      // one PC key: a character, or character 0 and a scan code
  kHotKeys = 'H',  // one byte of HotKey bits
  // From the door.
  kScreen = 'S',   // the local screen (ScreenPayload)
  kNotice = 'N',   // why the door parts from this console (refused, taken over)
  kCall = 'C',     // the answer to kList: caller, tab, start time, tab, "1" when attached
};

struct Message {
  char type = 0;
  std::string payload;
};

std::string Frame(char type, std::string_view payload);
// Takes the first whole message off the front of `buffer`; nothing while it is partial.
std::optional<Message> TakeMessage(std::string& buffer);

// Appends what has arrived on the socket `fd` to `into` without waiting; false once the
// peer has gone, or when `into` holds more than `most`.
bool ReceiveWaiting(int fd, std::string& into,
                    std::size_t most = std::numeric_limits<std::size_t>::max());

// The cursor, whether it is hidden, the count of bells and every cell as its glyph and
// one byte of colour (foreground in the low five bits, background in the top three).
std::string ScreenPayload(const LocalScreen& screen);
// Shows a payload on `screen`; false when it is not one.
bool ShowScreenPayload(std::string_view payload, LocalScreen& screen);

}  // namespace tunx::console_wire

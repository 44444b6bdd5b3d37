#include "terminal/output.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "startup/door.h"
#include "supervision/call_clock.h"
#include "supervision/hot_keys.h"
#include "supervision/status_line.h"
#include "terminal/color.h"
#include "terminal/line_input.h"
#include "terminal/program_end.h"

namespace tunx {
namespace {

// ESC [ row ; col H, written into `room`, which holds it with any two 16-bit numbers.
using PositionRoom = std::array<char, 24>;
std::string_view PositionSequence(PositionRoom& room, int row, int col) {
  char* const end = room.data() + room.size();
  char* at = room.data();
  *at++ = '\x1b';
  *at++ = '[';
  at = std::to_chars(at, end - 8, row).ptr;
  *at++ = ';';
  at = std::to_chars(at, end - 1, col).ptr;
  *at++ = 'H';
  return {room.data(), static_cast<std::size_t>(at - room.data())};
}

void Send(float noLineEnd) {
  DoorState& door = Door();
  door.sendText.assign(door.ioText);
  door.noLineEnd = noLineEnd;
  EmitText();
  door.cursorRow = 0;
  door.cursorCol = 0;
}

}  // namespace

// The flag is cleared on every way out, the end of the program included.
void RunTimeChecks() {
  DoorState& door = Door();
  if (door.timeChecksRunning) return;
  const RunningFlag running(door.timeChecksRunning);
  const float now = SecondsOfDay();
  CheckTimeLimit(now);
  CheckTimeWarning(now);
  CheckStalledCaller();
}

void SendLine() { Send(kFlagOff); }

void SendText() { Send(kFlagOn); }

void ClearScreen() {
  // The form feed is the BBS terminals' clear; the ANSI clear and home after it, for a
  // caller's terminal that ignores the form feed, is the sysop's choice.
  Door().ioText = Host().ansiClear ? "\x0c\x1b[2J\x1b[H" : "\x0c";
  SendLine();
  // Whenever the clear reached the local screen: a local call keeps its status line too,
  // as the link set-up draws it for one, whatever snoop says.
  if (Door().snoopOn || Door().localMode) DrawStatusLine();
}

void EmitText() {
  DoorState& door = Door();
  if (door.colorOn == kFlagOn)
    SetColor(door.fgColor, door.bgColor, door.blinkOn, door.brightOn, door.localMode);
  bool lineEnd = true;
  if (door.noLineEnd == kFlagOn) {
    door.noLineEnd = kFlagOff;
    lineEnd = false;
  }
  const bool positioned = door.cursorRow != 0 && door.cursorCol != 0;
  // Not when nothing will ever show the local screen.
  if ((door.localMode || door.snoopOn) && Host().screen.Kept()) {
    if (positioned) Host().screen.MoveCursor(door.cursorRow, door.cursorCol);
    LocalScreen& screen = Host().screen;
    screen.Write(door.sendText, false);
    // The caller's colours are reset after each output; the mirror's are too, so that
    // what is typed next shows in the same colours on both screens.
    if (door.colorOn == kFlagOn) screen.Write(door.ansiReset, false);
    if (lineEnd) screen.Write("", true);
  }
  if (!door.localMode) {
    // Piece by piece into the line's own queue, which keeps its room from one output to
    // the next: an output costs no allocation. The line takes them in one call.
    PositionRoom position;
    std::array<std::string_view, 5> pieces;
    std::size_t count = 0;
    if (positioned) pieces[count++] = PositionSequence(position, door.cursorRow, door.cursorCol);
    pieces[count++] = door.sendText;
    if (lineEnd) pieces[count++] = "\r";
    if (door.colorOn == kFlagOn) pieces[count++] = door.ansiReset;
    if (lineEnd && door.sendLineFeeds) pieces[count++] = door.lineFeed;
    Host().line.WritePieces(std::span(pieces.data(), count));
    CheckCarrier();
  }
  RunTimeChecks();
  door.noLineEnd = kFlagOff;
  // Between two whole lines, so that a hot key is serviced during a long page too, and its
  // messages never land inside a line: a long line goes out in pieces without line ends,
  // and a prompt left open is followed by the line editor, which polls at once. Not inside
  // a time check's own message.
  if (lineEnd && !door.timeChecksRunning) PollHotKeys();
}

}  // namespace tunx

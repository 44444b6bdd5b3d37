#include "terminal/output.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/text_copy.h"
#include "startup/door.h"
#include "supervision/call_clock.h"
#include "supervision/hot_keys.h"
#include "supervision/status_line.h"
#include "terminal/color.h"
#include "terminal/line_input.h"
#include "terminal/program_end.h"

namespace tunx {
namespace {

void Send(float noLineEnd) {
  DoorState& door = Door();
  AssignText(door.sendText, door.ioText);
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
  if (door.localMode || door.snoopOn) {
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
    std::string position;
    std::array<std::string_view, 5> pieces;
    std::size_t count = 0;
    if (positioned) {
      position =
          "\x1b[" + std::to_string(door.cursorRow) + ";" + std::to_string(door.cursorCol) + "H";
      pieces[count++] = position;
    }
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

#pragma once

#include <string>
#include <string_view>
#include <vector>

// The bytes a caller's terminal should receive, built output by output. Colours and cursor
// positions are given as the escape sequences themselves, written out in the tests, so that
// nothing here repeats a rule of the door: every output is the current colour sequence
// (while colour is on), the position sequence, the text and, with a line end, CR, the
// attribute reset (while colour is on) and LF.
namespace tunx::expected {

// Stands for one decimal digit of the menu's date or time where a test cannot know it.
constexpr char kAnyDigit = '\x01';

// The door's first colour on a fresh call: black on black is sent as white on black, and
// bright is not yet asked for.
constexpr std::string_view kFirstColor = "\x1b[37;40m";

class CallerBytes {
 public:
  explicit CallerBytes(bool colorOn) : colorOn_(colorOn) {}

  const std::string& Bytes() const { return bytes_; }
  void SetColorOn(bool on) { colorOn_ = on; }
  // Clears as the door sends them with the sysop's switch for plain terminals on.
  void AnsiClearToo() { clear_ = "\f\x1b[2J\x1b[H"; }

  // The colour sequence the next outputs start with.
  CallerBytes& Color(std::string_view sequence);
  // One output; an empty position means at the cursor.
  CallerBytes& Output(std::string_view text, std::string_view position, bool lineEnd);
  CallerBytes& Line(std::string_view text = "", std::string_view position = "") {
    return Output(text, position, true);
  }
  CallerBytes& Clear() { return Line(clear_); }
  // An item of the reader's screens: its colour, an empty line, then the text at its place.
  CallerBytes& Item(std::string_view color, std::string_view position, std::string_view text,
                    bool lineEnd = true);
  // The echo of keys the caller typed (or a stacked answer fed): printable keys come back
  // as they are, Enter as an output of its own.
  CallerBytes& Typed(std::string_view keys);
  // Bytes sent as they are, outside any output: the keys of a chat.
  CallerBytes& Raw(std::string_view bytes) {
    bytes_ += bytes;
    return *this;
  }

  // The door's screens.
  CallerBytes& ColorQuestion();
  CallerBytes& TitleScreen();
  CallerBytes& Menu(std::string_view date, std::string_view time);
  // The menu with a date and time the test cannot know.
  CallerBytes& Menu();
  CallerBytes& MenuPrompt();
  CallerBytes& PagePrompt();
  // A cleared screen and the lines of one page.
  CallerBytes& Page(const std::vector<std::string>& lines, std::size_t first, std::size_t count);
  CallerBytes& ReturnToBbs(std::string_view bbsName);

 private:
  bool colorOn_;
  std::string color_{kFirstColor};
  std::string clear_ = "\f";
  std::string bytes_;
};

}  // namespace tunx::expected

/*
 * Builds the byte stream a caller should receive, as the reference the tests compare with. Screens
 * are put together from small steps that append to one buffer and return the object, so calls
 * chain in sending order. The colour set last is shared state: it applies to the output that
 * follows until another replaces it.
 */
#include "expected/caller_bytes.h"

#include "expected/screen_texts.h"

namespace tunx::expected {
namespace {

constexpr std::string_view kReset = "\x1b[0m";

constexpr std::string_view kYellowOnBlack = "\x1b[33;40m";
constexpr std::string_view kBrightYellowOnBlack = "\x1b[33;40;1m";
constexpr std::string_view kBrightWhiteOnBlack = "\x1b[37;40;1m";
constexpr std::string_view kBrightWhiteOnBlue = "\x1b[37;44;1m";
constexpr std::string_view kBrightWhiteOnRed = "\x1b[37;41;1m";
constexpr std::string_view kBrightBlackOnGreen = "\x1b[30;42;1m";
constexpr std::string_view kBrightRedOnGreen = "\x1b[31;42;1m";

// The menu's entries are written at column 15 of rows 3 to 22.
constexpr std::string_view kMenuEntryPlaces[] = {
    "\x1b[3;15H",  "\x1b[4;15H",  "\x1b[5;15H",  "\x1b[6;15H",  "\x1b[7;15H",
    "\x1b[8;15H",  "\x1b[9;15H",  "\x1b[10;15H", "\x1b[11;15H", "\x1b[12;15H",
    "\x1b[13;15H", "\x1b[14;15H", "\x1b[15;15H", "\x1b[16;15H", "\x1b[17;15H",
    "\x1b[18;15H", "\x1b[19;15H", "\x1b[20;15H", "\x1b[21;15H", "\x1b[22;15H",
};
constexpr std::string_view kMenuBarPlaces[] = {"\x1b[8;40H", "\x1b[9;40H", "\x1b[10;40H",
                                               "\x1b[11;40H"};

std::string Repeat(char c, std::size_t count) { return std::string(count, c); }

// Stands in for digits that cannot be known beforehand, such as the time at which the menu is
// drawn.
std::string AnyDigits(std::size_t count) { return std::string(count, kAnyDigit); }

}  // namespace

// Only remembers the sequence; it reaches the buffer with the next output, and not at all while
// colour is off.
CallerBytes& CallerBytes::Color(std::string_view sequence) {
  color_ = sequence;
  return *this;
}

// The reset goes between the carriage return and the line feed, so a coloured line is colour,
// position, text, CR, reset, LF. Without colour the position is still written, followed by text,
// CR and LF.
CallerBytes& CallerBytes::Output(std::string_view text, std::string_view position, bool lineEnd) {
  if (colorOn_) bytes_ += color_;
  bytes_ += position;
  bytes_ += text;
  if (lineEnd) bytes_ += '\r';
  if (colorOn_) bytes_ += kReset;
  if (lineEnd) bytes_ += '\n';
  return *this;
}

CallerBytes& CallerBytes::Item(std::string_view color, std::string_view position,
                               std::string_view text, bool lineEnd) {
  // The colour is set before the bare line, so that line already carries the new colour.
  Color(color);
  Line();
  return Output(text, position, lineEnd);
}

// Echoed keys go in raw, without colour or reset; only the carriage return becomes a line of
// output in the current colour.
CallerBytes& CallerBytes::Typed(std::string_view keys) {
  for (char key : keys) {
    if (key == '\r') {
      Line();
    } else {
      bytes_ += key;
    }
  }
  return *this;
}

CallerBytes& CallerBytes::ColorQuestion() {
  // Yellow, keeping the background; bright only once the first colour has gone out.
  Color(kYellowOnBlack).Line();
  return Color(kBrightYellowOnBlack).Output("      Use COLOR (Y/N)? ", "", false);
}

CallerBytes& CallerBytes::TitleScreen() {
  // The first clear keeps the colour before the title; the second paints the screen blue.
  Clear();
  Color(kBrightWhiteOnBlue).Line().Clear();
  Line("The Tunexa Reader", "\x1b[10;21H");
  Item(kBrightWhiteOnBlue, "\x1b[12;25H", kTitleNotice);
  return PagePrompt();
}

CallerBytes& CallerBytes::Menu(std::string_view date, std::string_view time) {
  const std::string bar = Repeat('\xDB', 60);
  Color(kBrightWhiteOnBlack).Line().Clear().Line(kMenuCredit, "\x1b[1;23H");
  Item(kBrightWhiteOnBlack, "\x1b[2;10H", bar);
  // The lower bar must come before the entries: it shares row 22 with the last entry place and
  // would overwrite an entry there.
  Item(kBrightWhiteOnBlack, "\x1b[22;10H", bar);
  // Indexes both tables, so there must be at least as many places as texts.
  for (std::size_t i = 0; i < std::size(kMenuTexts); ++i) {
    Item(kBrightBlackOnGreen, kMenuEntryPlaces[i], kMenuTexts[i]);
  }
  for (std::string_view place : kMenuBarPlaces) Item(kBrightRedOnGreen, place, "\xDE");
  Item(kBrightWhiteOnRed, "\x1b[8;42H", "The VANTROSE Reader  ");
  Item(kBrightWhiteOnRed, "\x1b[9;42H", Repeat('\xDB', 21));
  // Padded to 21 columns like the heading above: 6 + 10 + 5 here, and 7 + 8 + 6 for the time.
  Item(kBrightWhiteOnRed, "\x1b[10;42H", Repeat(' ', 6) + std::string(date) + Repeat(' ', 5));
  Item(kBrightWhiteOnRed, "\x1b[11;42H", Repeat(' ', 7) + std::string(time) + Repeat(' ', 6));
  return MenuPrompt();
}

CallerBytes& CallerBytes::Menu() {
  return Menu(AnyDigits(2) + "-" + AnyDigits(2) + "-" + AnyDigits(4),
              AnyDigits(2) + ":" + AnyDigits(2) + ":" + AnyDigits(2));
}

CallerBytes& CallerBytes::MenuPrompt() {
  // No line end, so the cursor stays behind the arrow where the answer is echoed.
  return Item(kBrightWhiteOnBlue, "\x1b[13;42H", " SELECT A NUMBER ->", false);
}

CallerBytes& CallerBytes::PagePrompt() {
  // White, keeping the background: the title and the menu prompt before a page leave it blue.
  return Item(kBrightWhiteOnBlue, "\x1b[24;28H", "PRESS (C)ONTINUE OR (Q)UIT", false);
}

CallerBytes& CallerBytes::Page(const std::vector<std::string>& lines, std::size_t first,
                               std::size_t count) {
  Clear();
  // Stops at the end of the file even if count asks for more; a count of 0 leaves just the cleared
  // screen. The prompt is left to the caller of this method.
  for (std::size_t i = first; i < first + count && i < lines.size(); ++i) Line(lines[i]);
  return *this;
}

CallerBytes& CallerBytes::ReturnToBbs(std::string_view bbsName) {
  Clear();
  // An empty name still leaves the blank after "to".
  return Line("Returning to " + std::string(bbsName));
}

}  // namespace tunx::expected

/*
 * Builds the expected stream by appending to one string: the screens are made of Line and Item
 * calls, which end in Output. Colours, blink and brightness are state carried from one output to
 * the next, so the same call can give different bytes depending on what came before it. Calls must
 * therefore follow the order in which the door is expected to send its output.
 */
#include "e2e/caller_stream.h"

#include "expected/screen_texts.h"

namespace tunx::e2e {
namespace {

const std::string kEsc = "\x1b";

std::string Repeat(char c, std::size_t count) { return std::string(count, c); }

}  // namespace

// A colour clash is resolved in the members, so later outputs inherit the result. A fresh stream
// holds 0 on 0, which becomes 7 on 0 and gives "[37;40m" after the escape; only the outputs after
// it carry ";1", because brightness is switched on at the end.
void CallerStream::SendColor() {
  // Same colours become that colour on black, black on black becomes white on black.
  if (bg_ == fg_) {
    bg_ = 0;
    if (fg_ == 0) fg_ = 7;
  }
  bytes_ += kEsc + "[3" + std::to_string(fg_) + ";4" + std::to_string(bg_);
  if (blink_ == 1) bytes_ += ";5";
  if (bright_ == 1) bytes_ += ";1";
  bytes_ += "m";
  blink_ = 0;
  bright_ = 1;
}

void CallerStream::Output(std::string_view text, int row, int col, bool lineEnd) {
  if (colorOn_) SendColor();
  if (row != 0 && col != 0) {
    bytes_ += kEsc + "[" + std::to_string(row) + ";" + std::to_string(col) + "H";
  }
  bytes_ += text;
  if (lineEnd) bytes_ += "\r";
  if (colorOn_) bytes_ += kEsc + "[0m";
  if (lineEnd) bytes_ += "\n";
}

void CallerStream::Colors(int fg, std::optional<int> bg) {
  fg_ = fg;
  if (bg) bg_ = *bg;
  bright_ = 1;
}

void CallerStream::Item(int fg, std::optional<int> bg, int row, int col, std::string_view text,
                        bool lineEnd) {
  Colors(fg, bg);
  Line();
  Output(text, row, col, lineEnd);
}

// Plain keys are added without a colour sequence; only Enter goes through Output.
void CallerStream::Typed(std::string_view keys) {
  for (char key : keys) {
    if (key == '\r') {
      Line();
    } else {
      bytes_ += key;
    }
  }
}

void CallerStream::ColorQuestion() {
  fg_ = 3;  // the background and the bright request stay as they are
  Line();
  Output("      Use COLOR (Y/N)? ", 0, 0, false);
}

void CallerStream::TitleScreen() {
  ClearScreen();
  Colors(7, 4);
  Line();
  ClearScreen();
  Line("The Tunexa Reader", 10, 21);
  Item(7, std::nullopt, 12, 25, expected::kTitleNotice);
  PagePrompt();
}

void CallerStream::Menu() {
  Colors(7, 0);
  Line();
  ClearScreen();
  Line(expected::kMenuCredit, 1, 23);
  Item(7, std::nullopt, 2, 10, Repeat('\xDB', 60));
  Item(7, std::nullopt, 22, 10, Repeat('\xDB', 60));
  int row = 3;
  for (std::string_view entry : expected::kMenuTexts) {
    // Only the first entry sets background 2; the later ones pass none and keep it.
    Item(0, row == 3 ? std::optional<int>(2) : std::nullopt, row, 15, entry);
    ++row;
  }
  for (int barRow = 8; barRow <= 11; ++barRow) Item(1, 2, barRow, 40, "\xDE");
  Item(7, 1, 8, 42, "The VANTROSE Reader  ");
  Item(7, std::nullopt, 9, 42, Repeat('\xDB', 21));
  // Each placeholder is one byte, like the digit it stands for, so the expected length stays
  // exact. The date row is 6 + 10 + 5 = 21 columns wide, the same as the bar above it.
  const std::string date = std::string(2, kAnyDigit) + "-" + std::string(2, kAnyDigit) + "-" +
                           std::string(4, kAnyDigit);
  const std::string time = std::string(2, kAnyDigit) + ":" + std::string(2, kAnyDigit) + ":" +
                           std::string(2, kAnyDigit);
  Item(7, std::nullopt, 10, 42, Repeat(' ', 6) + date + Repeat(' ', 5));
  Item(7, std::nullopt, 11, 42, Repeat(' ', 7) + time + Repeat(' ', 6));
  MenuPrompt();
}

void CallerStream::MenuPrompt() { Item(7, 4, 13, 42, " SELECT A NUMBER ->", false); }

void CallerStream::PagePrompt() {
  Item(7, std::nullopt, 24, 28, "PRESS (C)ONTINUE OR (Q)UIT", false);
}

void CallerStream::Page(const std::vector<std::string>& lines, std::size_t first,
                        std::size_t count) {
  ClearScreen();
  // Sets no colours of its own, so a page opened from the menu keeps the prompt's 7 on 4. A count
  // past the end stops at the last line.
  for (std::size_t i = first; i < first + count && i < lines.size(); ++i) Line(lines[i]);
}

void CallerStream::ReturnToBbs(std::string_view bbsName) {
  ClearScreen();
  Line("Returning to " + std::string(bbsName));
}

}  // namespace tunx::e2e

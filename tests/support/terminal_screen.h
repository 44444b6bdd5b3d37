#pragma once

#include <functional>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

// A terminal emulator that is fed the bytes the door writes to the sysop's terminal, so
// that checks read what a person at that terminal would see.
namespace tunx::e2e {

class TerminalScreen {
 public:
  // `answer` receives what the terminal itself sends back (replies to queries).
  TerminalScreen(int rows, int cols, std::function<void(std::string_view)> answer);
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  void Feed(std::string_view bytes);
  // Rows and columns count from 1. The UTF-8 text of `length` cells from (row, col).
  std::string Text(int row, int col, int length) const;
  // A whole row, trailing blanks cut.
  std::string Row(int row) const;
  // The palette index of the cell's foreground colour (0 to 15), -1 for the default one;
  // and whether the cell is bold.
  int Foreground(int row, int col) const;
  bool Bold(int row, int col) const;
  // Whether `text` stands anywhere on the screen, also wrapped from one row to the next.
  bool Shows(std::string_view text) const;
  // Every row, numbered, for failure messages.
  std::string Dump() const;

 private:
  static void Answer(const char* bytes, std::size_t length, void* self);

  int rows_;
  int cols_;
  VTerm* vt_;
  VTermScreen* screen_;
  std::function<void(std::string_view)> answer_;
};

}  // namespace tunx::e2e

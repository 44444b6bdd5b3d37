#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The bytes a caller's terminal should receive, built output by output from the door's
// documented wire format and screens: every output is an optional colour sequence, an
// optional cursor position, the text, and with a line end CR, the attribute reset, LF.
namespace tunx::e2e {

// Stands for one decimal digit of the menu's date or time, which the test cannot know.
constexpr char kAnyDigit = '\x01';

class CallerStream {
 public:
  explicit CallerStream(bool colorOn) : colorOn_(colorOn) {}

  const std::string& Bytes() const { return bytes_; }
  void SetColorOn(bool on) { colorOn_ = on; }

  // One output; row and column 0 mean at the cursor.
  void Output(std::string_view text, int row, int col, bool lineEnd);
  void Line(std::string_view text = "", int row = 0, int col = 0) {
    Output(text, row, col, true);
  }
  void ClearScreen() { Line("\f"); }
  // The colours of the next outputs, bright; a missing background stays as it is.
  void Colors(int fg, std::optional<int> bg = std::nullopt);
  // An item of the reader's screens: colours, an empty line, then the text at its place.
  void Item(int fg, std::optional<int> bg, int row, int col, std::string_view text,
            bool lineEnd = true);
  // The echo of keys the caller typed (or that a stacked answer fed): printable keys come
  // back as they are, Enter as an output of its own.
  void Typed(std::string_view keys);

  // The screens.
  void ColorQuestion();
  void TitleScreen();
  void Menu();
  void MenuPrompt();
  void PagePrompt();
  // A cleared screen and the lines of one page.
  void Page(const std::vector<std::string>& lines, std::size_t first, std::size_t count);
  void ReturnToBbs(std::string_view bbsName);

 private:
  void SendColor();

  bool colorOn_;
  int fg_ = 0;
  int bg_ = 0;
  int blink_ = 0;
  int bright_ = 0;
  std::string bytes_;
};

}  // namespace tunx::e2e

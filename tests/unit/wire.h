#pragma once

#include <string>
#include <string_view>

// The bytes a caller receives, built from the output rules: the colour sequence, the
// position, the text, CR, the attribute reset and LF; without colour only position, text,
// CR and LF.
namespace tunx::testing {

struct Colors {
  int fg;
  int bg;
  bool bright = true;
};

class Wire {
 public:
  explicit Wire(bool colour) : colour_(colour) {}

  Wire& Line(Colors c, std::string_view text, int row = 0, int col = 0) {
    Put(c, text, row, col);
    bytes_ += '\r';
    if (colour_) bytes_ += "\x1b[0m";
    bytes_ += '\n';
    return *this;
  }
  Wire& Text(Colors c, std::string_view text, int row = 0, int col = 0) {
    Put(c, text, row, col);
    if (colour_) bytes_ += "\x1b[0m";
    return *this;
  }
  Wire& Clear(Colors c) { return Line(c, "\f"); }
  // An item of the reader's screens: an empty line carrying its colours, then the text.
  Wire& Item(Colors c, int row, int col, std::string_view text) {
    Line(c, "");
    return Line(c, text, row, col);
  }
  Wire& PromptItem(Colors c, int row, int col, std::string_view text) {
    Line(c, "");
    return Text(c, text, row, col);
  }
  // The caller's answer as echoed, and its Enter.
  Wire& Answer(Colors c, std::string_view keys) {
    bytes_ += keys;
    return Line(c, "");
  }

  const std::string& Bytes() const { return bytes_; }

 private:
  void Put(Colors c, std::string_view text, int row, int col) {
    if (colour_) {
      bytes_ += "\x1b[3" + std::to_string(c.fg) + ";4" + std::to_string(c.bg) + (c.bright ? ";1m" : "m");
    }
    if (row != 0 && col != 0) bytes_ += "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
    bytes_ += text;
  }

  bool colour_;
  std::string bytes_;
};

}  // namespace tunx::testing

#include "platform/console/local_screen.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tunx {
namespace {

constexpr int kLastScrollRow = kStatusRow - 1;
constexpr int kTabWidth = 8;
constexpr std::uint8_t kEscape = 27;
constexpr int kBright = 8;
constexpr int kBlink = 16;
// Longer sequences than any terminal sends are cut, so that a file of junk after an ESC
// cannot grow the model.
constexpr std::size_t kLongestSequence = 32;
constexpr int kLargestParameter = 9999;

// ANSI numbers red 1 and blue 4, the PC blue 1 and red 4.
int PcColor(int ansi) { return ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2); }

// The numbers of a control sequence, without a heap allocation: the screen reads several
// per line the caller is sent.
struct Numbers {
  static constexpr std::size_t kMost = kLongestSequence + 1;
  std::array<int, kMost> values{};
  std::size_t count = 1;
  std::size_t size() const { return count; }
  int operator[](std::size_t i) const { return values[i]; }
  const int* begin() const { return values.data(); }
  const int* end() const { return values.data() + count; }
};

// The numbers of "12;;3": 12, 0, 3. Empty when the sequence is private ("?25") or has
// intermediate bytes, which this screen does not know.
Numbers Parameters(const std::string& sequence, bool& known) {
  Numbers numbers;
  known = true;
  for (char c : sequence) {
    if (c == ';') {
      if (numbers.count < Numbers::kMost) numbers.values[numbers.count++] = 0;
    } else if (c >= '0' && c <= '9') {
      int& value = numbers.values[numbers.count - 1];
      value = std::min(value * 10 + (c - '0'), kLargestParameter);
    } else {
      known = false;
    }
  }
  return numbers;
}

// Bytes that act rather than show (see Put).
constexpr std::uint32_t kControlBytes = 1U << 7 | 1U << 8 | 1U << 9 | 1U << 10 | 1U << 12 |
                                        1U << 13 | 1U << kEscape | 1U << 29;
bool IsControl(std::uint8_t byte) { return byte < 32 && (kControlBytes >> byte & 1U) != 0; }

// Whether any of the eight bytes at `bytes` is below a blank (32).
bool HasByteBelowBlank(const std::uint8_t* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  constexpr std::uint64_t kBlanks = 0x2020202020202020ULL;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  return ((word - kBlanks) & ~word & kHighBits) != 0;
}

}  // namespace

LocalScreen::LocalScreen() = default;

void LocalScreen::Write(std::string_view text, bool lineEnd) {
  if (!kept_) return;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  for (std::size_t at = 0; at < text.size();) {
    // Runs of glyphs outside an escape sequence go in a row at a time.
    const std::size_t taken =
        escape_ == Escape::kNone ? PutGlyphs(bytes + at, text.size() - at) : 0;
    if (taken > 0) {
      at += taken;
    } else {
      Put(bytes[at++]);
    }
  }
  if (lineEnd) {
    escape_ = Escape::kNone;
    NewLine();
  }
  ++version_;
}

void LocalScreen::Put(std::uint8_t byte) {
  if (escape_ != Escape::kNone && TakeEscapeByte(byte)) return;
  switch (byte) {
    case 7:
      ++bells_;
      break;
    case 8:
    case 29:
      MoveLeft();
      break;
    case 9:
      Tab();
      break;
    case 10:
    case 13:
      NewLine();
      break;
    case 12:
      Clear();
      break;
    case kEscape:
      escape_ = Escape::kStarted;
      break;
    default:
      PutGlyph(byte);
  }
}

bool LocalScreen::TakeEscapeByte(std::uint8_t byte) {
  if (byte < 0x20) {
    escape_ = Escape::kNone;
    return false;
  }
  if (escape_ == Escape::kStarted) {
    // ESC followed by anything but "[" is a sequence this screen ignores: intermediate
    // bytes (ESC ( B) and then one final byte.
    if (byte == '[') {
      escape_ = Escape::kControlSequence;
      sequence_.clear();
    } else if (byte >= 0x30) {
      escape_ = Escape::kNone;
    }
    return true;
  }
  if (byte >= 0x40 && byte <= 0x7E) {
    escape_ = Escape::kNone;
    RunControlSequence(static_cast<char>(byte));
  } else if (sequence_.size() < kLongestSequence) {
    sequence_ += static_cast<char>(byte);
  }
  return true;
}

void LocalScreen::RunControlSequence(char final) {
  bool known = false;
  const Numbers values = Parameters(sequence_, known);
  if (!known) return;
  // A count or a position of 0 or none means 1.
  const auto at = [&](std::size_t i) { return std::max(i < values.size() ? values[i] : 0, 1); };
  // The text moves the cursor in the scrolling rows only.
  const auto moveTo = [this](int row, int col) {
    MoveCursor(std::clamp(row, 1, kLastScrollRow), col);
  };
  switch (final) {
    case 'H':
    case 'f':
      moveTo(at(0), at(1));
      break;
    case 'A':
      moveTo(row_ - at(0), col_);
      break;
    case 'B':
      moveTo(row_ + at(0), col_);
      break;
    case 'C':
      moveTo(row_, col_ + at(0));
      break;
    case 'D':
      moveTo(row_, col_ - at(0));
      break;
    case 'J':
      EraseInDisplay(values[0]);
      break;
    case 'K':
      EraseInLine(values[0]);
      break;
    case 's':
      savedRow_ = row_;
      savedCol_ = col_;
      break;
    case 'u':
      moveTo(savedRow_, savedCol_);
      break;
    case 'm':
      for (int code : values) SelectGraphicRendition(code);
      break;
    default:
      break;
  }
}

void LocalScreen::SelectGraphicRendition(int code) {
  if (code == 0) {
    fg_ = 7;
    bg_ = 0;
    reverse_ = false;
  } else if (code == 1) {
    fg_ |= kBright;
  } else if (code == 22) {
    fg_ &= ~kBright;
  } else if (code == 5 || code == 6) {
    fg_ |= kBlink;
  } else if (code == 25) {
    fg_ &= ~kBlink;
  } else if (code == 7) {
    reverse_ = true;
  } else if (code == 27) {
    reverse_ = false;
  } else if (code >= 30 && code <= 37) {
    fg_ = (fg_ & (kBright | kBlink)) | PcColor(code - 30);
  } else if (code == 39) {
    fg_ = (fg_ & (kBright | kBlink)) | 7;
  } else if (code >= 40 && code <= 47) {
    bg_ = PcColor(code - 40);
  } else if (code == 49) {
    bg_ = 0;
  }
}

void LocalScreen::EraseInDisplay(int mode) {
  const int row = std::min(row_, kLastScrollRow);
  if (mode == 0) {
    EraseCells(row, col_, kScreenColumns);
    for (int r = row + 1; r <= kLastScrollRow; ++r) EraseCells(r, 1, kScreenColumns);
  } else if (mode == 1) {
    for (int r = 1; r < row; ++r) EraseCells(r, 1, kScreenColumns);
    EraseCells(row, 1, col_);
  } else if (mode == 2) {
    // The BBS terminals' clear, which also homes the cursor.
    for (int r = 1; r <= kLastScrollRow; ++r) EraseCells(r, 1, kScreenColumns);
    MoveCursor(1, 1);
  }
}

void LocalScreen::EraseInLine(int mode) {
  if (mode == 0) EraseCells(row_, col_, kScreenColumns);
  if (mode == 1) EraseCells(row_, 1, col_);
  if (mode == 2) EraseCells(row_, 1, kScreenColumns);
}

void LocalScreen::EraseCells(int row, int fromCol, int toCol) {
  auto& cells = cells_[static_cast<std::size_t>(row - 1)];
  std::fill(cells.begin() + (fromCol - 1), cells.begin() + toCol, InColor(' '));
}

void LocalScreen::PutGlyph(std::uint8_t glyph) {
  if (wrapPending_) {
    if (row_ == kStatusRow) return;
    NewLine();
  }
  cells_[row_ - 1][col_ - 1] = InColor(glyph);
  if (col_ < kScreenColumns) {
    ++col_;
  } else {
    wrapPending_ = true;
  }
}

std::size_t LocalScreen::PutGlyphs(const std::uint8_t* glyphs, std::size_t count) {
  const Cell color = InColor(' ');
  std::size_t done = 0;
  while (done < count && !IsControl(glyphs[done])) {
    if (wrapPending_) {
      // Past column 80 of row 25 the rest of the run is cut.
      if (row_ == kStatusRow) {
        while (done < count && !IsControl(glyphs[done])) ++done;
        return done;
      }
      NewLine();
    }
    auto& cells = cells_[static_cast<std::size_t>(row_ - 1)];
    const std::size_t room = static_cast<std::size_t>(kScreenColumns - col_ + 1);
    const std::size_t limit = std::min(count - done, room);
    Cell* to = cells.data() + (col_ - 1);
    std::size_t taken = 0;
    // Eight bytes at a time while none of them is below a blank, the only bytes that may
    // act rather than show.
    while (taken + 8 <= limit && !HasByteBelowBlank(glyphs + done + taken)) {
      for (std::size_t i = 0; i < 8; ++i) {
        to[taken + i] = Cell{glyphs[done + taken + i], color.fg, color.bg};
      }
      taken += 8;
    }
    for (; taken < limit && !IsControl(glyphs[done + taken]); ++taken) {
      to[taken] = Cell{glyphs[done + taken], color.fg, color.bg};
    }
    col_ += static_cast<int>(taken);
    if (col_ > kScreenColumns) {
      col_ = kScreenColumns;
      wrapPending_ = true;
    }
    done += taken;
  }
  return done;
}

void LocalScreen::MoveLeft() {
  // With a wrap pending the cursor stands just past column 80, so one step left is
  // column 80 itself: the line editor's left-blank-left then rubs out that last glyph.
  if (wrapPending_) {
    wrapPending_ = false;
    return;
  }
  if (col_ > 1) --col_;
}

void LocalScreen::Tab() {
  if (wrapPending_) return;
  col_ = std::min(((col_ - 1) / kTabWidth + 1) * kTabWidth + 1, kScreenColumns);
}

void LocalScreen::NewLine() {
  wrapPending_ = false;
  col_ = 1;
  if (row_ == kStatusRow) return;
  if (row_ == kLastScrollRow) {
    ScrollUp();
  } else {
    ++row_;
  }
}

void LocalScreen::ScrollUp() {
  std::copy(cells_.begin() + 1, cells_.begin() + kLastScrollRow, cells_.begin());
  cells_[kLastScrollRow - 1].fill(InColor(' '));
}

void LocalScreen::Note(std::string_view text) {
  WriteLine(text);
  notes_.emplace_back(text);
  if (noteCopier_) noteCopier_(text);
}

void LocalScreen::MoveCursor(int row, int col) {
  row_ = std::clamp(row, 1, kScreenRows);
  col_ = std::clamp(col, 1, kScreenColumns);
  wrapPending_ = false;
  ++version_;
}

void LocalScreen::HideCursor() {
  cursorHidden_ = true;
  ++version_;
}

void LocalScreen::ShowCursor() {
  cursorHidden_ = false;
  ++version_;
}

void LocalScreen::SetColor(int fg, int bg) {
  fg_ = fg & 31;
  bg_ = bg & 7;
  reverse_ = false;
  ++version_;
}

void LocalScreen::Restore(const ScreenCells& cells, int row, int col, bool cursorHidden,
                          int bells) {
  cells_ = cells;
  MoveCursor(row, col);
  cursorHidden_ = cursorHidden;
  bells_ = bells;
}

void LocalScreen::Clear() {
  // One blank row, copied into each: a block copy rather than a store per cell.
  std::array<Cell, kScreenColumns> blank;
  blank.fill(InColor(' '));
  cells_.fill(blank);
  MoveCursor(1, 1);
}

Cell LocalScreen::InColor(std::uint8_t glyph) const {
  // Reverse video swaps the colours; bright and blinking stay with the glyph.
  const int fg = reverse_ ? (bg_ | (fg_ & (kBright | kBlink))) : fg_;
  const int bg = reverse_ ? (fg_ & 7) : bg_;
  return Cell{glyph, static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg)};
}

const Cell& LocalScreen::At(int row, int col) const {
  return cells_[std::clamp(row, 1, kScreenRows) - 1][std::clamp(col, 1, kScreenColumns) - 1];
}

std::string LocalScreen::RowText(int row) const {
  std::string text;
  for (const Cell& cell : cells_[std::clamp(row, 1, kScreenRows) - 1]) text += cell.glyph;
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace tunx

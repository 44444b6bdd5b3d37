#define NCURSES_NOMACROS
#include "platform/console/console_keys.h"

#include <curses.h>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/console/cp437.h"
#include "platform/console/keyboard.h"

namespace tunx::console {
namespace {

struct ScanCode {
  int curses;
  unsigned char pc;
};

constexpr std::array<ScanCode, 25> kScanCodes = {{
    {KEY_UP, 72},     {KEY_DOWN, 80},      {KEY_LEFT, 75},      {KEY_RIGHT, 77},
    {KEY_HOME, 71},   {KEY_END, 79},       {KEY_PPAGE, 73},     {KEY_NPAGE, 81},
    {KEY_IC, 82},     {KEY_DC, 83},        {KEY_A1, 71},        {KEY_A3, 73},
    {KEY_B2, 76},     {KEY_C1, 79},        {KEY_C3, 81},        {KEY_BTAB, 15},
    {KEY_SR, 72},     {KEY_SF, 80},        {KEY_SLEFT, 75},     {KEY_SRIGHT, 77},
    {KEY_SHOME, 71},  {KEY_SEND, 79},      {KEY_SPREVIOUS, 73}, {KEY_SNEXT, 81},
    {KEY_SDC, 83},
}};

// Curses numbers the function keys in blocks of twelve: plain, shifted, with Ctrl, with
// Ctrl and Shift, with Alt. The PC gives F1 to F10 and F11, F12 of each block their own
// runs of scan codes; Ctrl with Shift has none.
struct FunctionBlock {
  int firstKey;
  unsigned char f1;
  unsigned char f11;
};

constexpr std::array<FunctionBlock, 4> kFunctionBlocks = {{
    {KEY_F(1), 59, 133},
    {KEY_F(13), 84, 135},
    {KEY_F(25), 94, 137},
    {KEY_F(49), 104, 139},
}};

std::string Extended(unsigned char scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}

KeyEvent Key(std::string key) { return {KeyEvent::Kind::kKey, std::move(key), 0}; }

std::optional<unsigned char> FunctionKeyScanCode(int code) {
  for (const FunctionBlock& block : kFunctionBlocks) {
    // Compared before subtracting: curses may hand over any number at all.
    if (code < block.firstKey || code >= block.firstKey + 12) continue;
    const int index = code - block.firstKey;  // 0 for F1
    return static_cast<unsigned char>(index < 10 ? block.f1 + index : block.f11 + index - 10);
  }
  return std::nullopt;
}

KeyEvent DecodeKeyCode(int code) {
  switch (code) {
    case KEY_F(8):
      return {KeyEvent::Kind::kHotKey, {}, kHotKeyF8};
    case KEY_F(9):
      return {KeyEvent::Kind::kHotKey, {}, kHotKeyF9};
    case KEY_F(10):
      return {KeyEvent::Kind::kHotKey, {}, kHotKeyF10};
    case KEY_RESIZE:
      return {KeyEvent::Kind::kResize, {}, 0};
    case KEY_ENTER:
      return Key("\r");
    case KEY_BACKSPACE:
      return Key("\b");
    default:
      break;
  }
  for (const ScanCode& scan : kScanCodes) {
    if (scan.curses == code) return Key(Extended(scan.pc));
  }
  if (auto scan = FunctionKeyScanCode(code)) return Key(Extended(*scan));
  return {};
}

KeyEvent DecodeCharacter(unsigned ch) {
  switch (ch) {
    case 0:
      // A lone character 0 would read as the start of an extended key.
      return {};
    case '\n':
    case '\r':
      return Key("\r");
    case 127:
    case '\b':
      return Key("\b");
    default:
      break;
  }
  const std::optional<std::uint8_t> glyph = Cp437FromUnicode(static_cast<char32_t>(ch));
  if (!glyph) return {};
  return Key(std::string(1, static_cast<char>(*glyph)));
}

struct KeySequence {
  const char* bytes;
  int code;
};

constexpr std::array<KeySequence, 41> kCommonSequences = {{
    {"\033[A", KEY_UP},     {"\033[B", KEY_DOWN},   {"\033[C", KEY_RIGHT},
    {"\033[D", KEY_LEFT},   {"\033OA", KEY_UP},     {"\033OB", KEY_DOWN},
    {"\033OC", KEY_RIGHT},  {"\033OD", KEY_LEFT},   {"\033[H", KEY_HOME},
    {"\033[F", KEY_END},    {"\033OH", KEY_HOME},   {"\033OF", KEY_END},
    {"\033[1~", KEY_HOME},  {"\033[4~", KEY_END},   {"\033[7~", KEY_HOME},
    {"\033[8~", KEY_END},   {"\033[2~", KEY_IC},    {"\033[3~", KEY_DC},
    {"\033[5~", KEY_PPAGE}, {"\033[6~", KEY_NPAGE}, {"\033OP", KEY_F(1)},
    {"\033OQ", KEY_F(2)},   {"\033OR", KEY_F(3)},   {"\033OS", KEY_F(4)},
    {"\033[11~", KEY_F(1)}, {"\033[12~", KEY_F(2)}, {"\033[13~", KEY_F(3)},
    {"\033[14~", KEY_F(4)}, {"\033[15~", KEY_F(5)}, {"\033[17~", KEY_F(6)},
    {"\033[18~", KEY_F(7)}, {"\033[19~", KEY_F(8)}, {"\033[20~", KEY_F(9)},
    {"\033[21~", KEY_F(10)}, {"\033[23~", KEY_F(11)}, {"\033[24~", KEY_F(12)},
    {"\033[[A", KEY_F(1)}, {"\033[[B", KEY_F(2)}, {"\033[[C", KEY_F(3)},
    {"\033[[D", KEY_F(4)}, {"\033[[E", KEY_F(5)},
}};

}  // namespace

KeyEvent DecodeKey(bool isKeyCode, unsigned value) {
  return isKeyCode ? DecodeKeyCode(static_cast<int>(value)) : DecodeCharacter(value);
}

void DefineCommonKeys() {
  for (const KeySequence& sequence : kCommonSequences) {
    // 0: unknown and no prefix of a known key, so it cannot hide another one.
    if (key_defined(sequence.bytes) == 0) define_key(sequence.bytes, sequence.code);
  }
}

}  // namespace tunx::console

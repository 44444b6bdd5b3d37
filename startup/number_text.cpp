#include "startup/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/error_report.h"

namespace tunx {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsIgnored(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Beyond these decimal exponents (value = 0.digits x 10^exponent) a number is certainly
// too large for single precision, or certainly rounds to 0.
constexpr int kLargestExponent = 39;
constexpr int kSmallestExponent = -46;
// Far more digits than single precision keeps; the rest cannot change the result.
constexpr std::size_t kKeptDigits = 40;
constexpr int kExponentCap = 100000;

// The number's significant digits (leading zeros dropped) and the decimal exponent that
// puts the point in front of them.
struct Scanned {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

class Scanner {
 public:
  explicit Scanner(std::string_view text) {
    for (char c : text)
      if (!IsIgnored(c)) chars_ += c;
  }

  Scanned Scan() {
    Scanned number;
    if (Peek() == '+' || Peek() == '-') number.negative = Take() == '-';
    while (IsDigit(Peek())) AddDigit(number, Take(), true);
    if (Peek() == '.') {
      Take();
      while (IsDigit(Peek())) AddDigit(number, Take(), false);
    }
    if (number.digits.empty()) return number;
    const char marker = Peek();
    if (marker == 'E' || marker == 'e' || marker == 'D' || marker == 'd') {
      Take();
      bool negativeExponent = false;
      if (Peek() == '+' || Peek() == '-') negativeExponent = Take() == '-';
      int exponent = 0;
      while (IsDigit(Peek())) exponent = std::min(exponent * 10 + (Take() - '0'), kExponentCap);
      number.exponent += negativeExponent ? -exponent : exponent;
    }
    return number;
  }

 private:
  char Peek() const { return at_ < chars_.size() ? chars_[at_] : '\0'; }
  char Take() { return chars_[at_++]; }

  static void AddDigit(Scanned& number, char digit, bool beforePoint) {
    if (number.digits.empty() && digit == '0') {
      if (!beforePoint) --number.exponent;
      return;
    }
    if (number.digits.size() < kKeptDigits) number.digits += digit;
    if (beforePoint) ++number.exponent;
  }

  std::string chars_;
  std::size_t at_ = 0;
};

[[nodiscard]] float Overflow() {
  ReportError(ErrorCode::kOverflow);
  return 0;
}

}  // namespace

float NumberValue(std::string_view text) {
  const Scanned number = Scanner(text).Scan();
  if (number.digits.empty() || number.exponent < kSmallestExponent) return 0;
  if (number.exponent > kLargestExponent) return Overflow();
  const std::string canonical = "0." + number.digits + "e" + std::to_string(number.exponent);
  double value = 0;
  std::from_chars(canonical.data(), canonical.data() + canonical.size(), value);
  if (value > std::numeric_limits<float>::max()) return Overflow();
  return static_cast<float>(number.negative ? -value : value);
}

std::string NumberText(float value) {
  const std::string sign = value < 0 ? "-" : " ";
  if (value == 0) return " 0";
  // No digits to write: an infinite value (arithmetic that overflowed) or one that is not
  // a number at all.
  if (std::isnan(value)) return " NAN";
  if (std::isinf(value)) return sign + "INF";
  // Seven significant digits, as single precision is printed: "d.dddddde+XX".
  char buffer[32];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(static_cast<double>(value)),
                    std::chars_format::scientific, 6)
          .ptr;
  const std::string scientific(buffer, end);
  const std::size_t e = scientific.find('e');
  std::string digits = scientific.substr(0, 1) + scientific.substr(2, e - 2);
  digits.erase(digits.find_last_not_of('0') + 1);
  const int exponent = std::atoi(scientific.c_str() + e + 1);
  const int count = static_cast<int>(digits.size());

  // Written out in full when that takes no more than seven digits, the zeros after the
  // point included; otherwise in E form.
  const int unscaledDigits = exponent >= 0 ? std::max(count, exponent + 1) : count - exponent - 1;
  if (unscaledDigits <= 7) {
    if (exponent < 0) return sign + "." + std::string(-exponent - 1, '0') + digits;
    if (count <= exponent + 1) return sign + digits + std::string(exponent + 1 - count, '0');
    return sign + digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
  }
  const std::string mantissa = count > 1 ? digits.substr(0, 1) + "." + digits.substr(1) : digits;
  const int magnitude = std::abs(exponent);
  return sign + mantissa + "E" + (exponent < 0 ? "-" : "+") + (magnitude < 10 ? "0" : "") +
         std::to_string(magnitude);
}

bool StartsWithNumber(std::string_view text) {
  std::string chars;
  for (char c : text)
    if (!IsIgnored(c)) chars += c;
  std::size_t at = 0;
  if (at < chars.size() && (chars[at] == '+' || chars[at] == '-')) ++at;
  if (at < chars.size() && chars[at] == '.') ++at;
  return at < chars.size() && IsDigit(chars[at]);
}

}  // namespace tunx

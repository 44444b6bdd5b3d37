#pragma once

#include <string>
#include <string_view>

// The door's two number conversions.
namespace tunx {

// The value of the decimal number the text starts with; blanks, tabs and line feeds are
// ignored wherever they stand, and text that does not start with a number gives 0.
// "19200 BAUD" gives 19200, "1 2" gives 12, "LOCAL" gives 0. A value too large for a
// single-precision number reports code 6.
float NumberValue(std::string_view text);

// A number as the door writes it: a blank in front of a value of 0 or more, the minus sign
// in front of a negative one, a fraction without its leading zero (" .5"); up to seven
// significant digits, in E form beyond (" 1E+07"). Infinity is " INF" or "-INF", a value
// that is not a number " NAN".
std::string NumberText(float value);

// Whether the text starts with a number in the sense of NumberValue; "LOCAL" and "" do not,
// and give 0 as no number.
bool StartsWithNumber(std::string_view text);

}  // namespace tunx

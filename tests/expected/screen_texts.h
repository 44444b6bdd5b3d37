#pragma once

#include <string_view>

// The texts of the title screen and the main menu exactly as a caller reads them, odd
// spacing and spelling included; the unit and the end-to-end tests compare against them.
namespace tunx::expected {

constexpr std::string_view kTitleNotice = "Music reviews to read online";
constexpr std::string_view kMenuCredit = "Pick a review and enjoy the read";

// The menu's entries from row 3 down, one a row.
constexpr std::string_view kMenuTexts[] = {
    "A)  TNUX Index          ", "1)  #1 From Index       ", "2)  #2 From Index       ",
    "3)  #2 From Index       ", "4)  #4 From Index       ", "5)  #5 From Index       ",
    "6)  #6 From Index       ", "7)  #7 From Index       ", "8)  #8 From Index       ",
    "9) #9 From Index       ",  "10) #10 From Index      ", "11) #11 From Index      ",
    "12) #12 From Index      ", "13) #13 From Index      ", "14) #14 From Index      ",
    "15) #15 From Index      ", "16) #16 From Index      ", "17) #17 From Index      ",
    "18) #18 From Index      ", "20) RETURN TO BBS       ",
};

}  // namespace tunx::expected

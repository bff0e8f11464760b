// Numbers written with a decimal comma, as spreadsheets in most of Europe write them: "1.234,56" is
// 1234.56 and "-7,5" is -7.5. A text side whose options say so gives its numbers so and takes them
// so; tables hold them with a decimal point.
#pragma once

#include <string>
#include <string_view>

// The number of a decimal-comma text (blanks around it allowed; an optional sign, digits that dots
// may group in threes, then an optional comma and decimals), with a decimal point and without the
// dots: "1.234,56" gives "1234.56". False, out unchanged, for a text that is no such number.
bool pointNumberOf(std::string_view text, std::string& out);
// A number written with a decimal point ("  -12.50", blanks around it kept), with a comma in its
// place. False, out unchanged, for a text that is no such number or has no decimals.
bool commaNumberOf(std::string_view text, std::string& out);

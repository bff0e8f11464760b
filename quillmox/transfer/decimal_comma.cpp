/*
 * Converts number texts between decimal comma and decimal point. Both functions trim blanks, walk
 * the text once with an index that digitsAt moves on, and accept it only if that index ends at the
 * end of the number. out is written after the last check, so a refused text leaves it as it was.
 */
#include "quillmox/transfer/decimal_comma.h"

#include "platform/text/ascii_text.h"

namespace {

constexpr char kDecimalComma = ',';
constexpr char kDecimalPoint = '.';
constexpr char kGroupDot = '.';
constexpr std::size_t kGroupDigits = 3;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The digits from at on; at moves past them.
std::size_t digitsAt(std::string_view text, std::size_t& at) {
    const std::size_t start = at;
    while (at < text.size() && isDigit(text[at]))
        ++at;
    // Callers use this count to step back from at to where the digits began.
    return at - start;
}

}  // namespace

bool pointNumberOf(std::string_view text, std::string& out) {
    const std::string_view number = trimBlanks(text);
    std::string point;
    std::size_t at = 0;
    if (at < number.size() && (number[at] == '-' || number[at] == '+'))
        point += number[at++];
    const std::size_t lead = digitsAt(number, at);
    point += number.substr(at - lead, lead);
    // Groups of three after dots, only after one to three leading digits.
    bool grouped = false;
    while (at < number.size() && number[at] == kGroupDot) {
        std::size_t next = at + 1;
        // "12.345.678,9" passes with two leading digits and two groups, giving "12345678.9".
        // "1234.567" fails on its four leading digits and "12.50" on its group of two, but "1.234"
        // is taken as 1234.
        if (lead == 0 || lead > kGroupDigits || digitsAt(number, next) != kGroupDigits)
            return false;
        point += number.substr(at + 1, kGroupDigits);
        at = next;
        grouped = true;
    }
    std::size_t decimals = 0;
    if (at < number.size() && number[at] == kDecimalComma) {
        ++at;
        decimals = digitsAt(number, at);
        point += kDecimalPoint;
        point += number.substr(at - decimals, decimals);
    }
    // Digits on one side of the comma are enough: ",5" gives ".5" and "7," gives "7.".
    if (at != number.size() || (lead == 0 && decimals == 0) || (grouped && lead == 0))
        return false;
    out = std::move(point);
    return true;
}

bool commaNumberOf(std::string_view text, std::string& out) {
    const std::string_view number = trimBlanks(text);
    std::size_t at = 0;
    if (at < number.size() && (number[at] == '-' || number[at] == '+'))
        ++at;
    const std::size_t whole = digitsAt(number, at);
    if (at == number.size() || number[at] != kDecimalPoint)
        return false;
    const std::size_t point = at++;
    const std::size_t decimals = digitsAt(number, at);
    if (at != number.size() || whole + decimals == 0)
        return false;
    out.assign(text);
    // point counts from the trimmed number, so the blanks before it are added: in "  -12.50" that
    // is 2 + 3, index 5.
    out[static_cast<std::size_t>(number.data() - text.data()) + point] = kDecimalComma;
    return true;
}

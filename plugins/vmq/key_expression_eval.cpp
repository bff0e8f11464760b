// Computing a key expression's tree (key_expression_node.h) over one stored record.
#include "plugins/vmq/key_expression_node.h"

#include "platform/text/ascii_text.h"
#include "plugins/vmq/byte_order.h"
#include "plugins/vmq/date_text.h"
#include "plugins/vmq/number_text.h"
#include "plugins/vmq/vmq_format.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>

namespace vmq {
namespace {

// What STR gives when nothing else is asked: ten characters, no decimals.
constexpr double kDefaultStrLength = 10;
// The digits a double holds for sure, so that a number is rounded as it was written (1.005 to two
// decimals is 1.01, although the double lies a little below it).
constexpr int kSureDigits = 15;
// Caps the decimals asked of STR and those printed in strOf, which keeps the longest double (309
// whole digits, a sign, a point and 20 decimals) within its 400-byte buffer.
constexpr int kMostStrDecimals = 20;
// The width of YYYYMMDD, which is both what DTOS gives and what a date field must hold to be read
// as a date.
constexpr std::size_t kDtosLength = 8;
// A divisor, not a count of digits: 2024 % 100 leaves the 24 of MM/DD/YY.
constexpr int kDtocYearDigits = 100;  // MM/DD/YY

// The view points into the record's own bytes and copies nothing, so it holds only while that
// buffer does. Offsets count from the record's start, where byte 0 is the deleted mark.
std::string_view storedBytes(const FieldLayout& field, const RecordView& record) {
    return {reinterpret_cast<const char*>(record.bytes + field.fileOffset), field.fileWidth};
}

// The digits a double holds whole: a number of at most this many digits and a power of ten of as
// many are exact, and so one division gives the double nearest the decimal, as strtod does.
constexpr std::size_t kExactDigits = 15;

// Gathers the digits as one integer and counts those after the point, then divides once: "-12.50"
// gives digits 1250 and decimals 2, so 1250 / 100 = 12.5, then negated. Text outside that plain
// form, such as an exponent or more than 15 significant digits, goes to parseDouble, and what that
// cannot read counts as 0.
double numberOfText(std::string_view text) {
    text = trimBlanks(text, kSpaces);
    // The plain case without a library call: an optional sign, digits, an optional point and digits.
    bool negative = false;
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    std::uint64_t digits = 0;
    std::size_t count = 0;
    std::size_t decimals = 0;
    bool point = false;
    // An empty text or a lone sign has no digits to gather and so is not the plain case.
    bool plain = at < text.size();
    for (; plain && at < text.size(); ++at) {
        const char c = text[at];
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9' && count < kExactDigits) {
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            // Leading zeros do not use up the 15 digits, because digits is still 0 while they
            // pass: "000123" counts 3. Zeros after the point still count as decimals, so 0.005 has
            // count 1 and decimals 3.
            count += digits != 0 ? 1 : 0;
            decimals += point ? 1 : 0;
        } else {
            plain = false;
        }
    }
    static constexpr double kPowersOfTen[kExactDigits + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // Zeros right after the point can push decimals past 15 while count stays small. The check
    // keeps the index inside the table of powers.
    if (plain && decimals <= kExactDigits) {
        const double value = static_cast<double>(digits) / kPowersOfTen[decimals];
        return negative ? -value : value;
    }
    std::optional<double> value = parseDouble(text);
    return value ? *value : 0;
}

// The Julian day of eight stored digits YYYYMMDD; 0 for an empty or impossible date.
std::int64_t dayOfDigits(std::string_view digits) {
    // The all-digits test must come before the parts are read, since number() subtracts '0'
    // without looking. A blank date field fails here and becomes day 0, the empty date.
    if (digits.size() != kDtosLength ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    auto number = [&digits](std::size_t at, std::size_t count) {
        int value = 0;
        for (std::size_t i = at; i < at + count; ++i)
            value = value * 10 + (digits[i] - '0');
        return value;
    };
    const CivilDate date{number(0, 4), number(4, 2), number(6, 2)};
    return possibleDate(date) ? julianDayOf(date) : 0;
}

// Fills only the member that goes with the type it sets; the others keep what a reused value held
// before. Callers must therefore look at type first. The integer flag is cleared up front so that
// only the Integer case can leave it set.
void readField(const FieldLayout& field, const RecordView& record, KeyValue& value) {
    const std::string_view bytes = storedBytes(field, record);
    const unsigned char* raw = record.bytes + field.fileOffset;
    value.integer = false;
    switch (field.kind) {
    case FieldKind::Character:
        value.type = ValueType::Character;
        // The text keeps the field's full width, trailing blanks included. LEN and the joining of
        // texts depend on that, and TRIM is what takes the blanks off.
        value.text.assign(bytes);
        return;
    case FieldKind::Date:
        value.type = ValueType::Date;
        value.day = dayOfDigits(bytes);
        return;
    case FieldKind::Logical:
        value.type = ValueType::Logical;
        // Any other byte, a blank or '?' included, reads as false, so a logical field never set is
        // the same as .F. here.
        value.logical = !bytes.empty() && std::string_view("TtYy").find(bytes[0]) != std::string_view::npos;
        return;
    case FieldKind::Integer:
        value.type = ValueType::Numeric;
        // The cast to a signed type matters: the stored bytes FF FF FF FF are -1, not 4294967295.
        value.number = static_cast<std::int32_t>(getLittle32(raw));
        value.integer = true;
        return;
    case FieldKind::Double:
        value.type = ValueType::Numeric;
        value.number = std::bit_cast<double>(getLittle64(raw));
        return;
    case FieldKind::Currency:
        value.type = ValueType::Numeric;
        // Currency is stored as a signed 64-bit count of ten-thousandths: 12345 becomes 1.2345.
        value.number = static_cast<double>(static_cast<std::int64_t>(getLittle64(raw))) / 10000.0;
        return;
    // The remaining kinds hold their number as text.
    default:
        value.type = ValueType::Numeric;
        value.number = numberOfText(bytes);
        return;
    }
}

// A count an argument gives (LEFT's length, SUBSTR's start): its whole part.
std::int64_t countOf(double number) {
    // A NaN or an infinity cannot be converted to an integer, so it counts as 0.
    if (!std::isfinite(number))
        return 0;
    // Cuts toward zero, 2.9 to 2 and -2.9 to -2. The clamp comes before the cast because
    // converting a double outside the integer's range is undefined.
    return static_cast<std::int64_t>(std::clamp(std::trunc(number), -1e9, 1e9));
}

// Works on its own copy byte by byte, so the length never changes and the caller's text stays as
// it was.
std::string upper(std::string text) {
    for (char& c : text)
        c = upperAscii(c);
    return text;
}

std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Takes off blanks only, not tabs or line ends, unlike isEmpty, which counts those as empty too.
std::string trimmedRight(const std::string& text) {
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string trimmedLeft(const std::string& text) {
    const std::size_t start = text.find_first_not_of(' ');
    // A text of blanks alone must be caught here, since substr with npos as its start throws.
    return start == std::string::npos ? std::string() : text.substr(start);
}

// A text that is too long loses its right end whichever side is padded: "12345" to 3 is "123" for
// PADL as for PADR. A short one is filled with the first character of filler only, so "7" to 3
// with "0" is "007" on the left.
std::string padded(const std::string& text, std::int64_t length, const std::string& filler, bool left) {
    if (length <= 0)
        return {};
    const auto size = static_cast<std::size_t>(length);
    if (text.size() >= size)
        return text.substr(0, size);
    const std::string fill(size - text.size(), filler.empty() ? ' ' : filler[0]);
    return left ? fill + text : text + fill;
}

// STR: the number rounded half away from zero to the decimals asked, right-aligned in length
// characters; when it does not fit, with fewer decimals, and asterisks when its whole part does not.
std::string strOf(double number, std::int64_t length, std::int64_t decimals) {
    if (length <= 0)
        return {};
    decimals = std::clamp<std::int64_t>(decimals, 0, kMostStrDecimals);
    const double size = std::fabs(number);
    // The digits before the point: 123.4 has a log10 of about 2.09, so 2 + 1 = 3. Numbers below 1
    // count none, which leaves all 15 sure digits for the decimals.
    const int wholeDigits = size >= 1 ? static_cast<int>(std::floor(std::log10(size))) + 1 : 0;
    char written[400];
    // The number is first written with the digits that are sure, and the rounding asked for is
    // done on that decimal text. 1.005 has one whole digit, so 14 decimals are printed, giving
    // 1.00500000000000, which rounds to 1.01. Rounding the double directly would meet a value a
    // little below 1.005 and give 1.00.
    std::snprintf(written, sizeof written, "%.*f", std::clamp(kSureDigits - wholeDigits, 0, kMostStrDecimals), number);
    std::optional<DecimalText> decimal = parseDecimal(written);
    if (!std::isfinite(number) || !decimal)
        return std::string(static_cast<std::size_t>(length), '*');
    // Each pass rounds afresh from the full decimal, never from the shorter text before it, so
    // roundings do not add up. 123.456 in 5 characters with 2 decimals: "123.46" takes 6, then
    // "123.5" fits.
    for (std::int64_t places = decimals; places >= 0; --places) {
        const std::string text = roundedText(*decimal, static_cast<std::uint32_t>(places));
        if (text.size() <= static_cast<std::size_t>(length))
            return std::string(static_cast<std::size_t>(length) - text.size(), ' ') + text;
    }
    return std::string(static_cast<std::size_t>(length), '*');
}

// Reads only the number the text begins with, after blanks: "12 Main" gives 12. A text that does
// not begin with a number gives 0 and is not a failure.
double valOf(const std::string& text) {
    const std::string_view rest = trimBlanks(text, kSpaces);
    std::size_t end = 0;
    if (!leadingDecimal(rest, end))
        return 0;
    return numberOfText(rest.substr(0, end));
}

// Digits of a number, count of them, most significant first.
void putDigits(char* out, int number, int count) {
    // Fills from the last digit back and pads with zeros, so month 7 in two places is "07". A
    // number with more digits than count keeps only its lowest ones.
    for (int at = count; at-- > 0;) {
        out[at] = static_cast<char>('0' + number % 10);
        number /= 10;
    }
}

// The empty date becomes eight blanks, which sort before every date's digits. evaluateCall and
// joinText write the same blanks for a date field, so the ways to a DTOS key agree.
std::string dtosOf(std::int64_t day) {
    if (day == 0)
        return std::string(kDtosLength, ' ');
    const CivilDate date = dateOfJulianDay(day);
    std::string text(kDtosLength, '0');
    putDigits(text.data(), date.year, 4);
    putDigits(text.data() + 4, date.month, 2);
    putDigits(text.data() + 6, date.day, 2);
    return text;
}

// The empty date keeps its slashes, so the text is eight characters wide in either case.
std::string dtocOf(std::int64_t day) {
    if (day == 0)
        return "  /  /  ";
    const CivilDate date = dateOfJulianDay(day);
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", date.month, date.day, date.year % kDtocYearDigits);
    return text;
}

// BINTOC: the integer's bytes, most significant first, its sign bit inverted so that the bytes sort
// as the numbers do.
bool bintocOf(double number, std::int64_t size, std::string& text) {
    if (!std::isfinite(number))
        return false;
    const double whole = std::trunc(number);
    // The signed range for size bytes: with 2 bytes the limit is 32768, so -32768 to 32767 pass.
    // The upper bound is exclusive, and a number outside gives the record no value rather than a
    // wrapped key.
    const double limit = std::ldexp(1.0, static_cast<int>(size * 8 - 1));
    if (whole < -limit || whole >= limit)
        return false;
    auto bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(whole));
    // Inverting the sign bit puts negative numbers first in byte order: in 4 bytes -1 becomes 7F
    // FF FF FF, 0 becomes 80 00 00 00 and 1 becomes 80 00 00 01.
    bits ^= std::uint64_t{1} << (size * 8 - 1);
    text.resize(static_cast<std::size_t>(size));
    // The lowest byte goes to the last place, and working back puts the highest one first. Sign
    // bits above the size bytes are simply not written.
    for (std::int64_t at = size; at-- > 0;) {
        text[static_cast<std::size_t>(at)] = static_cast<char>(bits & 0xFF);
        bits >>= 8;
    }
    return true;
}

// Zero, the empty date and .F. count as empty, and so does a text of no length or of nothing but
// blanks, tabs and line ends.
bool isEmpty(const KeyValue& value) {
    switch (value.type) {
    case ValueType::Character:
        return std::all_of(value.text.begin(), value.text.end(),
                           [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    case ValueType::Numeric: return value.number == 0;
    case ValueType::Date: return value.day == 0;
    case ValueType::Logical: return !value.logical;
    }
    return false;
}

// Negative, zero or positive: a text compared up to the end of the right-hand one, the left filled
// out with blanks.
int compareTexts(const std::string& left, const std::string& right) {
    // Only the right-hand length counts, so the sides are not interchangeable: "ABC" against "AB"
    // is equal, while "AB" against "ABC" compares a blank with 'C' and is less. An empty
    // right-hand text equals everything. Bytes are compared unsigned, so those above 7F sort after
    // the letters.
    for (std::size_t at = 0; at < right.size(); ++at) {
        const auto l = static_cast<unsigned char>(at < left.size() ? left[at] : ' ');
        const auto r = static_cast<unsigned char>(right[at]);
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

// The left type alone picks the comparison, and the right value's member of that type is read
// without a check. It relies on both sides having the same type.
int compareValues(const KeyValue& left, const KeyValue& right) {
    switch (left.type) {
    case ValueType::Character: return compareTexts(left.text, right.text);
    case ValueType::Numeric: return left.number < right.number ? -1 : left.number > right.number ? 1 : 0;
    case ValueType::Date: return left.day < right.day ? -1 : left.day > right.day ? 1 : 0;
    case ValueType::Logical: return static_cast<int>(left.logical) - static_cast<int>(right.logical);
    }
    return 0;
}

// This and the three setters below change the type, its member and the integer flag together.
// Clearing the flag matters because value is reused: a computed number must not pass for an
// integer field's own, whose key may take four bytes.
void setLogical(KeyValue& value, bool logical) {
    value.type = ValueType::Logical;
    value.logical = logical;
    value.integer = false;
}

void setNumber(KeyValue& value, double number) {
    value.type = ValueType::Numeric;
    value.number = number;
    value.integer = false;
}

void setText(KeyValue& value, std::string text) {
    value.type = ValueType::Character;
    value.text = std::move(text);
    value.integer = false;
}

void setDay(KeyValue& value, std::int64_t day) {
    value.type = ValueType::Date;
    value.day = day;
    value.integer = false;
}

// The left side is computed straight into value, which then becomes the result, and only the right
// side needs room of its own. On false, value may hold a partial result and must not be used.
bool evaluateBinary(const ExpressionNode& node, const RecordView& record, KeyValue& value) {
    KeyValue right;
    if (!evaluateNode(node.arguments[0], record, value))
        return false;
    // .AND. and .OR. stop as soon as the left side decides.
    if (node.binary == BinaryOperator::And && !value.logical)
        return true;
    // The left value is already a logical and stands as the answer. The right side is not
    // computed, so a division by zero in it does no harm.
    if (node.binary == BinaryOperator::Or && value.logical)
        return true;
    if (!evaluateNode(node.arguments[1], record, right))
        return false;
    const ValueType leftType = value.type;
    switch (node.binary) {
    // A date plus a number works in either order, moving by the number's whole part. An empty date
    // stays empty instead of becoming a day near 0.
    case BinaryOperator::Add:
        if (leftType == ValueType::Character)
            value.text += right.text;
        else if (leftType == ValueType::Numeric && right.type == ValueType::Numeric)
            setNumber(value, value.number + right.number);
        else if (leftType == ValueType::Date)
            setDay(value, value.day == 0 ? 0 : value.day + countOf(right.number));
        else
            setDay(value, right.day == 0 ? 0 : right.day + countOf(value.number));
        break;
    case BinaryOperator::Subtract:
        if (leftType == ValueType::Character) {
            // The left text's trailing blanks go to the end of the whole.
            const std::string kept = trimmedRight(value.text);
            // "AB  " - "C" gives "ABC  ": the two blanks taken from the left come back at the end,
            // so the length is still the sum of both sides.
            setText(value, kept + right.text + std::string(value.text.size() - kept.size(), ' '));
        } else if (leftType == ValueType::Numeric) {
            setNumber(value, value.number - right.number);
        } else if (right.type == ValueType::Date) {
            // Two dates give the number of days between them, or 0 when either is empty, since day
            // 0 is a mark and not a real day to count from.
            setNumber(value, value.day == 0 || right.day == 0 ? 0 : static_cast<double>(value.day - right.day));
        } else {
            // As with addition, an empty date stays empty.
            setDay(value, value.day == 0 ? 0 : value.day - countOf(right.number));
        }
        break;
    case BinaryOperator::Multiply: setNumber(value, value.number * right.number); break;
    // A zero divisor leaves the record without a value, which passes up as false through the nodes
    // above.
    case BinaryOperator::Divide:
        if (right.number == 0)
            return false;
        setNumber(value, value.number / right.number);
        break;
    case BinaryOperator::Equal: setLogical(value, compareValues(value, right) == 0); break;
    case BinaryOperator::ExactEqual:
        // Texts must match in length too: "AB" = "A" holds but "AB" == "A" does not. For the other
        // types == and = are the same.
        setLogical(value,
                   leftType == ValueType::Character ? value.text == right.text : compareValues(value, right) == 0);
        break;
    case BinaryOperator::NotEqual: setLogical(value, compareValues(value, right) != 0); break;
    case BinaryOperator::Less: setLogical(value, compareValues(value, right) < 0); break;
    case BinaryOperator::Greater: setLogical(value, compareValues(value, right) > 0); break;
    case BinaryOperator::LessEqual: setLogical(value, compareValues(value, right) <= 0); break;
    case BinaryOperator::GreaterEqual: setLogical(value, compareValues(value, right) >= 0); break;
    case BinaryOperator::And:
    // Reached only when the left side did not decide, so the right side alone is the answer.
    case BinaryOperator::Or: setLogical(value, right.logical); break;
    }
    // A result too large for a double, such as 1E308 * 10, also leaves the record without a value,
    // so no infinity is passed on.
    return value.type != ValueType::Numeric || std::isfinite(value.number);
}

bool evaluateCall(const ExpressionNode& node, const RecordView& record, KeyValue& value) {
    // DTOS of a date field is its stored digits, when they are a date.
    if (node.function == Function::Dtos && node.arguments[0].kind == NodeKind::Field) {
        const std::string_view digits = storedBytes(node.arguments[0].field, record);
        // Taking the digits as stored saves a trip through a day number and back. The date check
        // still has to run, because an impossible date must give blanks, just as it does through
        // dtosOf.
        setText(value, dayOfDigits(digits) != 0 ? std::string(digits) : std::string(kDtosLength, ' '));
        return true;
    }
    // IIF is handled before the arguments are computed together, so only the chosen branch runs.
    // IIF(B = 0, 0, A / B) thus has a value even where B is 0.
    if (node.function == Function::Iif) {
        KeyValue condition;
        if (!evaluateNode(node.arguments[0], record, condition))
            return false;
        return evaluateNode(node.arguments[condition.logical ? 1 : 2], record, value);
    }
    // Room for three arguments, the most a call here uses; the loop does not check the number, so
    // a function taking more needs a larger array. For DELETED and RECNO, which take none, first
    // is just an unused default value.
    KeyValue arguments[3];
    for (std::size_t at = 0; at < node.arguments.size(); ++at) {
        if (!evaluateNode(node.arguments[at], record, arguments[at]))
            return false;
    }
    const KeyValue& first = arguments[0];
    const std::size_t count = node.arguments.size();
    switch (node.function) {
    case Function::Upper: setText(value, upper(first.text)); return true;
    case Function::Lower: setText(value, lower(first.text)); return true;
    case Function::Left: {
        const std::int64_t length = countOf(arguments[1].number);
        // A negative length must be stopped here, as the cast would turn it into a huge one and
        // give the whole text. A length past the end needs no care, since substr stops there.
        setText(value, length <= 0 ? std::string() : first.text.substr(0, static_cast<std::size_t>(length)));
        return true;
    }
    case Function::Right: {
        // Capped at the text's size because the start is found by subtraction: RIGHT of "ABC" by 5
        // would otherwise go below zero.
        const std::int64_t length =
            std::min(countOf(arguments[1].number), static_cast<std::int64_t>(first.text.size()));
        setText(value,
                length <= 0 ? std::string() : first.text.substr(first.text.size() - static_cast<std::size_t>(length)));
        return true;
    }
    case Function::Substr: {
        // Positions count from 1, and a start below 1 is taken as 1. SUBSTR("ABCDEF", 3, 2) reads
        // from index 2 and gives "CD"; without a length the rest of the text is taken.
        const std::int64_t start = std::max<std::int64_t>(countOf(arguments[1].number), 1);
        const std::int64_t length =
            count > 2 ? countOf(arguments[2].number) : static_cast<std::int64_t>(first.text.size());
        // A start past the end gives an empty text; without this check substr could throw.
        if (start > static_cast<std::int64_t>(first.text.size()) || length <= 0)
            setText(value, {});
        else
            setText(value, first.text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length)));
        return true;
    }
    case Function::Trim: setText(value, trimmedRight(first.text)); return true;
    case Function::Ltrim: setText(value, trimmedLeft(first.text)); return true;
    case Function::Alltrim: setText(value, trimmedLeft(trimmedRight(first.text))); return true;
    case Function::Padl:
    case Function::Padr:
        setText(value, padded(first.text, countOf(arguments[1].number), count > 2 ? arguments[2].text : " ",
                              node.function == Function::Padl));
        return true;
    case Function::Str:
        setText(value, strOf(first.number, count > 1 ? countOf(arguments[1].number) : countOf(kDefaultStrLength),
                             count > 2 ? countOf(arguments[2].number) : 0));
        return true;
    case Function::Val: setNumber(value, valOf(first.text)); return true;
    case Function::Dtos: setText(value, dtosOf(first.day)); return true;
    case Function::Dtoc:
        // A second argument of 1 asks for the sortable YYYYMMDD form, the same text DTOS gives.
        setText(value, count > 1 && countOf(arguments[1].number) == 1 ? dtosOf(first.day) : dtocOf(first.day));
        return true;
    // An empty date has year, month and day 0; day 0 must not reach dateOfJulianDay, which would
    // take it for a real day.
    case Function::Year: setNumber(value, first.day == 0 ? 0 : dateOfJulianDay(first.day).year); return true;
    case Function::Month: setNumber(value, first.day == 0 ? 0 : dateOfJulianDay(first.day).month); return true;
    case Function::Day: setNumber(value, first.day == 0 ? 0 : dateOfJulianDay(first.day).day); return true;
    case Function::Empty: setLogical(value, isEmpty(first)); return true;
    case Function::Len: setNumber(value, static_cast<double>(first.text.size())); return true;
    // Reads the mark in the record's first byte, so the bytes must begin at the mark and not at
    // the first field.
    case Function::Deleted: setLogical(value, record.bytes[0] == kDeletedMark); return true;
    case Function::Recno: setNumber(value, record.number); return true;
    case Function::Bintoc: {
        std::string text;
        // Four bytes unless a size is given. A number that does not fit leaves the record without
        // a value.
        if (!bintocOf(first.number, count > 1 ? countOf(arguments[1].number) : 4, text))
            return false;
        setText(value, std::move(text));
        return true;
    }
    // Already answered above; the case is here so that the switch names it.
    case Function::Iif: break;
    }
    return false;
}

}  // namespace

// Tells whether joinText can take the tree, and must hold before joinText is called. Minus is left
// out because it moves blanks, and DTOS counts only directly on a date field, whose digits can be
// copied.
bool isJoinedText(const ExpressionNode& node) {
    switch (node.kind) {
    case NodeKind::Field: return node.field.kind == FieldKind::Character;
    case NodeKind::Literal: return node.type == ValueType::Character;
    case NodeKind::Call:
        return node.function == Function::Dtos && node.arguments[0].kind == NodeKind::Field &&
               node.arguments[0].field.kind == FieldKind::Date;
    case NodeKind::Binary:
        return node.binary == BinaryOperator::Add && node.type == ValueType::Character &&
               isJoinedText(node.arguments[0]) && isJoinedText(node.arguments[1]);
    default: return false;
    }
}

// Appends to text without clearing it, so the caller starts with an empty one. It gives what
// evaluateNode would, without a KeyValue for each node, and cannot fail because no shape it takes
// can.
void joinText(const ExpressionNode& node, const RecordView& record, std::string& text) {
    switch (node.kind) {
    case NodeKind::Field: text.append(storedBytes(node.field, record)); return;
    case NodeKind::Literal: text.append(node.literal.text); return;
    case NodeKind::Call: {
        const std::string_view digits = storedBytes(node.arguments[0].field, record);
        if (dayOfDigits(digits) != 0)
            text.append(digits);
        else
            text.append(kDtosLength, ' ');
        return;
    }
    // Taken to be a + of two texts without a look at the node, which holds only for trees
    // isJoinedText accepted. The left side goes first, since the order of appending is the order
    // in the key.
    default:
        joinText(node.arguments[0], record, text);
        joinText(node.arguments[1], record, text);
        return;
    }
}

// The entry to the recursion: evaluateBinary and evaluateCall come back here for their operands. A
// false from any depth goes straight up, and value then means nothing.
bool evaluateNode(const ExpressionNode& node, const RecordView& record, KeyValue& value) {
    switch (node.kind) {
    case NodeKind::Field: readField(node.field, record, value); return true;
    case NodeKind::Literal: value = node.literal; return true;
    case NodeKind::Negate:
        if (!evaluateNode(node.arguments[0], record, value))
            return false;
        // setNumber also clears the integer flag, so a negated integer field no longer counts as
        // the field itself.
        setNumber(value, -value.number);
        return true;
    case NodeKind::Not:
        if (!evaluateNode(node.arguments[0], record, value))
            return false;
        setLogical(value, !value.logical);
        return true;
    case NodeKind::Binary: return evaluateBinary(node, record, value);
    case NodeKind::Call: return evaluateCall(node, record, value);
    }
    return false;
}

}  // namespace vmq

// The value of one link for one record, and its fitting to the output field.
//
// A value is fitted by the kind of its output field: a date field receives the value read as a
// date, whole, rewritten as YYYYMMDD (empty when it is no possible date); a numeric field receives
// the value without the blanks around it, rounded to fit when it is longer than the field (below),
// and the field's overflow mark ("*" over the field's length) only when even its whole digits do
// not fit; a memo field receives the value whole; any other field the value cut to its length. An
// output that holds values whole (a delimited text file) has nothing cut and nothing marked. Each
// value that loses something on the way (a cut that drops more than blanks, a rounding, the mark, a
// text that is no date) is noted for the run's report.
#pragma once

#include "quillmox/transfer/date_conversion.h"
#include "quillmox/transfer/transfer_job.h"

#include <string>
#include <string_view>

constexpr char kOverflowMark = '*';

// Today's date as YYYYMMDD, from the local time.
std::string systemDateText();
// The local time as "%2d%2d" of the hour (above 12 reduced by 12) and the minute.
std::string systemTimeText();

// The value of a clock or constant link: the date, the time, or the constant, cut to the output
// field's length where convertValue would cut it (so a constant for a number keeps its digits).
void fetchValue(const FieldLink& link, bool cutsValues, std::string& value);

// How the values of a link are fitted to its output field: given as they are, read as a date,
// taken as a number with its own decimals (a text's numeric column, a table's binary number) or with
// the field's (a table's decimal number), or cut to the length. cutsValues: the output holds at most
// each field's length; decimalFields: the output is a table, whose numeric fields have decimals.
enum class Fitting { AsIs, Date, Number, Decimal, Cut };
Fitting fittingOf(const FieldLink& link, bool cutsValues, bool decimalFields);

// A number longer than its field is rounded to the field's decimals (a text's numeric column keeps
// the number's own), and written with fewer decimals where that keeps its whole digits; only a
// number too wide even so, or a text that is no number, becomes the overflow mark. Each is noted.
// The value fitted to the link's output field, a date read in the given order: the value itself (or
// a part of it) where fitting leaves it as it is, else out, which holds the fitted value. A value
// followed by a zero byte gives one so followed.
std::string_view fitValue(const FieldLink& link, Fitting fitting, std::string_view value, DateOrder order,
                          std::string& out);
std::string_view convertValue(const FieldLink& link, std::string_view value, bool cutsValues, bool decimalFields,
                              DateOrder order, std::string& out);

// True for a date field, and nothing else.
bool targetIsDate(const FieldLink& link);
// True when the link takes a table's date field into a date field. The table gives its dates in the
// system's date order with four-digit years, so they are read in that order and arrive as stored,
// whatever order the user chose for texts.
bool copiesTableDate(const FieldLink& link, bool inputIsTable);
// True when the link puts a text into a date field, read in the order the Date Format dialog
// chooses: anything but a table's date and today's date.
bool readsTextDate(const FieldLink& link, bool inputIsTable);
// True when the link takes a binary value (a picture, an OLE object) into a binary field: its bytes
// pass as they are. Between any other fields such a value is the empty text.
bool copiesBinaryValue(const FieldLink& link);
bool targetIsNumeric(const FieldLink& link);
// A driver that stores a number other than as decimal text (a binary integer, a double, currency)
// marks its type with its letter in these bits.
constexpr std::uint32_t kDriverTypeLetterMask = 0xFF000000;
// True when a table's output field holds a number as decimal text with the field's decimals: a
// numeric field without a letter of its driver's. Its values are rounded to those decimals.
bool holdsDecimalText(const FieldLink& link);
// True when the link's values are numbers: an input field or a clock link of a numeric type.
bool sourceIsNumeric(const FieldLink& link);
// True when the text is the overflow mark: not empty, "*" throughout.
bool isOverflowMark(std::string_view text);

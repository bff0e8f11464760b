// The value of one link for one record, and its fitting to the output field.
//
// A value is fitted by the kind of its output field: a date field receives the value read as a
// date in the order in effect, whole, rewritten as YYYYMMDD (empty when it is no date); a numeric
// field receives the value without the blanks around it, or the field's overflow mark ("*" over the
// field's length) when that is longer than the field, never fewer digits; a memo field receives the
// value whole; any other field the value cut to its length. An output that holds values whole (a
// delimited text file) has nothing cut and nothing marked.
#pragma once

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

// The value fitted to the link's output field, into out.
void convertValue(const FieldLink& link, std::string_view value, bool cutsValues, std::string& out);

// True for a date field, and nothing else.
bool targetIsDate(const FieldLink& link);
bool targetIsNumeric(const FieldLink& link);
// True when the text is the overflow mark: not empty, "*" throughout.
bool isOverflowMark(std::string_view text);

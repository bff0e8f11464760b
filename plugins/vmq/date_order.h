// The system date order: iDate of [intl] in WIN.INI of the settings directory, else the locale's date
// format.
#pragma once

namespace vmq {

enum class DateOrder { MonthDayYear = 0, DayMonthYear = 1, YearMonthDay = 2 };

// Read again whenever something in the settings directory changes (the platform's change watch on it
// tells when to look again); the settings directory is $FERNWICK_WINDIR, else
// $XDG_CONFIG_HOME/fernwick, else ~/.config/fernwick.
DateOrder systemDateOrder();
// The order of a strftime format such as "%d.%m.%Y" (month first when it names no order).
DateOrder orderOfDateFormat(const char* format);

}  // namespace vmq

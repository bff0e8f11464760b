// The system date order: iDate of [intl] in WIN.INI of the settings directory, else the locale's date
// format.
#pragma once

namespace vmq {

enum class DateOrder { MonthDayYear = 0, DayMonthYear = 1, YearMonthDay = 2 };

// Asked of the host's settings (WIN.INI of the settings folder) once per transfer run, and at every
// question outside a run.
DateOrder systemDateOrder();
// The order of a strftime format such as "%d.%m.%Y" (month first when it names no order).
DateOrder orderOfDateFormat(const char* format);

}  // namespace vmq

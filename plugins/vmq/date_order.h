// The system date order: iDate of [intl] in WIN.INI of the settings directory, else the locale's date
// format, by the platform's rule (platform/profile/date_order.h, compiled into the driver).
#pragma once

#include "platform/profile/date_order.h"

namespace vmq {

enum class DateOrder { MonthDayYear = kMonthFirstOrder, DayMonthYear = kDayFirstOrder, YearMonthDay = kYearFirstOrder };

// Asked of the host's settings (WIN.INI of the settings folder) once per transfer run, and at every
// question outside a run.
DateOrder systemDateOrder();

}  // namespace vmq

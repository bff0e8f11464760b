// The system date order: iDate of [intl] in WIN.INI of the settings directory, else the locale's date
// format. No state and no file: the caller reads the value (the driver through its host), so that the
// programs and the driver compiled with this agree on every setting.
#pragma once

constexpr const char* kIntlSection = "intl";
constexpr const char* kDateOrderKey = "iDate";
constexpr int kDateOrderValueSize = 16;  // room for any value iDate may sensibly hold

// The orders, as iDate numbers them.
constexpr int kMonthFirstOrder = 0;
constexpr int kDayFirstOrder = 1;
constexpr int kYearFirstOrder = 2;

// The order the value of iDate gives: its leading number when that is 1 or 2, else month first; an
// empty value (the key is missing) gives the order of the locale's date format (nl_langinfo(D_FMT)).
int systemDateOrderOf(const char* setting);
// The order of a strftime format such as "%d.%m.%Y": whichever of day, month and year it names
// first, past the flags and modifiers of a conversion; month first when it names none.
int dateOrderOfFormat(const char* format);

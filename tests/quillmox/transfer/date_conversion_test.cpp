/*
 * Checks how date text becomes eight digits, year first, and how the Date Format dialog chooses
 * the order of the parts and the century for two-digit years. Conversion is held against tables of
 * cases and against a second reading built on sscanf, and storedDateOf is held against
 * convertDate. The order and century outlast a test, as do the settings folder and program shared
 * by the suite. Tests that change them through the dialog therefore end with month-day-year and
 * century 19, which other tests rely on.
 */
#include "quillmox/transfer/date_conversion.h"

#include "common/messages.h"
#include "platform/library/library.h"
#include "platform/profile/profile.h"
#include "platform/ui/script/script_session.h"
#include "platform/ui/window_core.h"
#include "resources/quillmox/quillmox_resources.h"
#include "tests/quillmox/quillmox_program.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/script_lines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

class DateConversionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The library path is set before the program is built, so it is in place for whatever the
        // program loads.
        setenv("FERNWICK_LIBPATH", FERNWICK_TEST_LIBDIR, 1);
        settings.emplace();
        program.emplace();
    }
    static void TearDownTestSuite() {
        // Taken down in the reverse order of building, so the settings folder is still there while
        // the program ends.
        program.reset();
        settings.reset();
    }
    void TearDown() override { endScriptSession(); }

    // Runs the Date Format dialog with the user's actions given as script lines.
    static int runDialog(const std::string& actions) {
        // The session is ended before returning, so its transcript is gone by then. A test that
        // needs the transcript has to start the session and open the dialog itself.
        startScriptSession(actions);
        int result = DialogBox(1, kDateFormatTemplate, 0, DateFormatDialog);
        endScriptSession();
        return result;
    }

    // convertDate rewrites its argument in place, so the text is first copied to a writable
    // buffer; anything past 63 characters is cut. An empty result means the text was no date.
    static std::string converted(const char* text) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%s", text);
        convertDate(buffer);
        return buffer;
    }

    // Optionals, so that both are built in SetUpTestSuite after the library path is set, and not
    // when the program starts.
    static inline std::optional<SettingsFolder> settings;
    static inline std::optional<QuillmoxProgram> program;
};

TEST_F(DateConversionTest, MonthDayYearIsTheFirstOrder) {
    // Holds only while no earlier test has left another order or century behind.
    ASSERT_EQ(dateOrder(), kMonthDayYear);
    ASSERT_EQ(defaultCentury(), kInitialCentury);
    // 123193 fails because one character is skipped between the parts, whatever it is: 12 is read,
    // 3 skipped, 19 read, 3 skipped, and nothing is left for the year. The 1900 and 2000 rows pin
    // the leap year rule for full centuries.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"12/31/93", "19931231"},
        {"1-5-93", "19930105"},
        {"123193", ""},
        {"", ""},
        {"not a date", ""},
        {"12/31/1993", "19931231"},
        // Impossible dates are no dates.
        {"13/1/1993", ""},
        {"0/1/93", ""},
        {"1/45/1993", ""},
        {"2/29/1993", ""},
        {"2/29/1996", "19960229"},
        {"2/29/1900", ""},
        {"2/29/2000", "20000229"},
        {"4/31/93", ""},
        {"1/0/93", ""},
        {"-1/2/93", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(converted(c.in), c.out) << c.in;
    }
}

// The pattern the conversion follows, as the C library reads and writes it, with the calendar's
// own test of a date: year, month, day when the text starts with four or eight digits, else the
// order's pattern.
std::string byPattern(const char* text, DateOrder order, int century) {
    // These are the blanks that %d skips by itself, so the digits are counted from where the scan
    // will begin.
    const std::size_t blanks = std::strspn(text, " \t\n\v\f\r");
    const std::size_t digits = std::strspn(text + blanks, "0123456789");
    int first = 0, second = 0, third = 0;
    // Exactly four leading digits mean the year comes first, whatever order was asked for. Five
    // digits, as in 12345, do not count as a year.
    if (digits == 4)
        order = kYearMonthDay;
    // Eight digits are read without separators. In the other patterns %*c passes over any one
    // character, even a digit or a blank.
    const char* format = digits == 8 ? "%4d%2d%2d" : order == kYearMonthDay ? "%4d%*c%2d%*c%2d" : "%2d%*c%2d%*c%4d";
    // Skipped characters are not counted, so 3 means that all three numbers were read. Text after
    // them is ignored: 1-2-19935 month first gives 19930102.
    if (std::sscanf(text, format, &first, &second, &third) < 3)
        return "";
    // The eight digits were read year first, so the order must say so before the parts are given
    // out below.
    if (digits == 8)
        order = kYearMonthDay;
    // For 31.12.93 day first, first is the day, second the month and third the year. The month is
    // second in both orders that do not begin with it.
    int year = order == kYearMonthDay ? first : third;
    int month = order == kMonthDayYear ? first : second;
    int day = order == kMonthDayYear ? second : order == kDayMonthYear ? first : third;
    // Only 0 to 99 gets the century: 93 with century 7 becomes 793 and is written 0793. A negative
    // year stays as it is and is refused below.
    if (year >= 0 && year < 100)
        year += century * 100;
    const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    // Month and day are tested as plain numbers too, because a negative one turns into a large
    // unsigned value in the casts and the calendar type keeps only a small range.
    if (year < 1 || year > 9999 || month < 1 || day < 1 || !date.ok())
        return "";
    char out[64];
    std::snprintf(out, sizeof out, "%04d%02d%02d", year, month, day);
    return out;
}

TEST_F(DateConversionTest, ReadsAndWritesDatesAsTheScanPatternDoes) {
    // In the second text the blank after 1 is taken as the separator, so the next number meets the
    // slash and the scan fails.
    const char* tricky[] = {"12/31/93", " 1 / 2 /  93", "+1/-2/+93", "-1/-1/-999", "1/2/3",   "1/2/",  "1/2",
                            "12345",    "99/99/9999",   "1-2-19935", "\t7.8.66",   "--1/2/3", "+/1/2", "1//2/3"};
    // Texts of blanks, signs, digits and separators, the same every run.
    std::vector<std::string> texts(std::begin(tricky), std::end(tricky));
    unsigned seed = 12345;
    const char alphabet[] = " +-0123456789/.";
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        // The shift comes before the mask, so the length is four bits of the new seed, 0 to 15.
        // The seed is unsigned, so its overflow wraps in a defined way and each run makes the same
        // texts.
        for (unsigned length = (seed = seed * 1103515245 + 12345) >> 16 & 15; length > 0; --length)
            text += alphabet[((seed = seed * 1103515245 + 12345) >> 16) % (sizeof alphabet - 1)];
        texts.push_back(text);
    }
    // Each order comes with a century of its own, so a conversion that ignored the box would show.
    // Century 0 leaves two-digit years as they are, and year 0 is then no date.
    const struct {
        std::string script;
        DateOrder order;
    } orders[] = {{click(kMonthDayYearButton) + type(kCenturyBox, "7") + click(IDOK), kMonthDayYear},
                  {click(kDayMonthYearButton) + type(kCenturyBox, "19") + click(IDOK), kDayMonthYear},
                  {click(kYearMonthDayButton) + type(kCenturyBox, "0") + click(IDOK), kYearMonthDay}};
    for (const auto& each : orders) {
        runDialog(each.script);
        ASSERT_EQ(dateOrder(), each.order);
        for (const std::string& text : texts)
            ASSERT_EQ(converted(text.c_str()), byPattern(text.c_str(), each.order, defaultCentury())) << text;
    }
    // Puts back the order and century that other tests start from.
    runDialog(click(kMonthDayYearButton) + type(kCenturyBox, "19") + click(IDOK));
}

TEST_F(DateConversionTest, ATablesDateMovesItsDigitsAsConvertDateWritesThem) {
    // A null stored means storedDateOf must decline. Year 0093 is such a case: convertDate would
    // take 93 as a short year and add the century, so moving the digits would give another date.
    struct Case {
        const char* text;
        DateOrder order;
        const char* stored;  // nullptr: left to convertDate
    } cases[] = {
        {"12/31/1993", kMonthDayYear, "19931231"}, {"31.12.1993", kDayMonthYear, "19931231"},
        {"1993-12-31", kMonthDayYear, "19931231"}, {"1993/12/31", kYearMonthDay, "19931231"},
        {"12/31/1993", kYearMonthDay, nullptr},    {"02/30/1995", kMonthDayYear, nullptr},
        {"12/31/0093", kMonthDayYear, nullptr},    {"12/31/1993 ", kMonthDayYear, nullptr},
        {" 2/31/1993", kMonthDayYear, nullptr},    {"12/3/11993", kMonthDayYear, nullptr},
    };
    for (const Case& c : cases) {
        char digits[kStoredDateDigits];
        const bool moved = storedDateOf(c.text, c.order, digits);
        ASSERT_EQ(moved, c.stored != nullptr) << c.text;
        if (moved) {
            // The digits have no ending null, so the string is built with their length.
            EXPECT_EQ(std::string(digits, sizeof digits), c.stored) << c.text;
        }
    }
    // Texts of a table's date form, and nearly so, in every order: what is moved is what
    // convertDate writes.
    unsigned seed = 54321;
    const auto next = [&seed] { return (seed = seed * 1103515245 + 12345) >> 16; };
    // All four shapes are ten characters long. The first two are the real forms; the others put a
    // separator or a digit in the wrong place.
    const char* shapes[] = {"dd/dd/dddd", "dddd/dd/dd", "dd/dd/ddd/", "d/dd/ddddd"};
    // The 0 among the separators lets a digit stand where a separator belongs.
    const char separators[] = " +-/.0\t";
    int moved = 0;
    for (int i = 0; i < 6000; ++i) {
        std::string text = shapes[next() % (sizeof shapes / sizeof shapes[0])];
        // Every other text draws its digits from 0 to 3 only, which makes possible months and days
        // far more frequent than digits from 0 to 9 would.
        for (char& c : text)
            c = c == 'd' ? static_cast<char>('0' + next() % (i % 2 ? 10 : 4))
                         : separators[next() % (sizeof separators - 1)];
        for (const DateOrder order : {kMonthDayYear, kDayMonthYear, kYearMonthDay}) {
            char digits[kStoredDateDigits];
            // Declining is no failure here; only what was moved is compared with convertDate.
            if (!storedDateOf(text, order, digits))
                continue;
            ++moved;
            char converted[64];
            std::snprintf(converted, sizeof converted, "%s", text.c_str());
            convertDate(converted, order);
            ASSERT_EQ(std::string(digits, sizeof digits), converted) << text << " in order " << order;
        }
    }
    // Guards against a loop that proves nothing because nearly every text was declined. A text can
    // count once for each order.
    EXPECT_GT(moved, 100);
}

TEST_F(DateConversionTest, FourDigitYearsFirstAreReadYearFirstInEveryOrder) {
    for (const int orderButton : {kMonthDayYearButton, kDayMonthYearButton, kYearMonthDayButton}) {
        // The century box is left alone, so OK takes back the century it already shows.
        runDialog(click(orderButton) + click(IDOK));
        for (const char* text : {"2024-03-01", "2024/03/01", "20240301", " 2024.3.1"})
            EXPECT_EQ(converted(text), "20240301") << text << " in order " << dateOrder();
        EXPECT_EQ(converted("2024-02-30"), "");
    }
    runDialog(click(kMonthDayYearButton) + click(IDOK));
}

TEST_F(DateConversionTest, CancelKeepsTheOrderInEffect) {
    EXPECT_EQ(runDialog(click(kDayMonthYearButton) + click(IDCANCEL)), IDCANCEL);
    // The day-first button was clicked but not confirmed, so the order from before the dialog must
    // still hold.
    EXPECT_EQ(dateOrder(), kMonthDayYear);
}

TEST_F(DateConversionTest, OrdersChosenInTheDialog) {
    // OK also takes the century the box shows; keep 19 for the two-digit year below.
    EXPECT_EQ(runDialog(click(kDayMonthYearButton) + type(kCenturyBox, "19") + click(IDOK)), IDOK);
    EXPECT_EQ(converted("31.12.1993"), "19931231");
    EXPECT_EQ(converted("31.12.93"), "19931231");
    runDialog(click(kYearMonthDayButton) + type(kCenturyBox, "19") + click(IDOK));
    EXPECT_EQ(converted("1993/12/31"), "19931231");
    runDialog(click(kMonthDayYearButton) + type(kCenturyBox, "19") + click(IDOK));
    EXPECT_EQ(dateOrder(), kMonthDayYear);
}

TEST_F(DateConversionTest, OkTakesTheSystemFormatShownSelected) {
    // iDate 1 stands for day-month-year. The dialog is then confirmed without choosing a button,
    // so the order can only come from this setting.
    WritePrivateProfileString("intl", "iDate", "1", kSystemProfileName);
    runDialog(click(IDOK));
    EXPECT_EQ(dateOrder(), kDayMonthYear);
    // A value outside the known ones falls back to month-day-year. This asks the system setting
    // directly, so the order in effect is still day first.
    WritePrivateProfileString("intl", "iDate", "7", kSystemProfileName);
    EXPECT_EQ(systemDateOrder(), kMonthDayYear);
    // A null value deletes the key, so later tests do not see it in the shared settings.
    WritePrivateProfileString("intl", "iDate", nullptr, kSystemProfileName);
    runDialog(click(kMonthDayYearButton) + click(IDOK));
}

TEST_F(DateConversionTest, DefaultCentury) {
    // The box opens with the century in effect, so a plain OK keeps 12/31/93 in 1993.
    startScriptSession("dump\n" + click(kMonthDayYearButton) + click(IDOK));
    DialogBox(1, kDateFormatTemplate, 0, DateFormatDialog);
    EXPECT_NE(takeTranscript().find("control " + std::to_string(kCenturyBox) + " edit \"19\""), std::string::npos);
    endScriptSession();
    EXPECT_EQ(converted("12/31/93"), "19931231");
    // OK takes a number from 0 to 99 from the box, blanks around it allowed.
    runDialog(click(kMonthDayYearButton) + type(kCenturyBox, "20") + click(IDOK));
    EXPECT_EQ(defaultCentury(), 20);
    EXPECT_EQ(converted("1/2/03"), "20030102");
    // Anything else is refused and the dialog stays, the century and order as they were.
    const std::string refused =
        "message 0x30 \"Fernwick For Windows!\" \"Default Century must be a number from 0 to 99.\" -> OK\n";
    for (const char* box : {"x", "\"\"", "-1"}) {
        // The answer follows the OK click because the message appears during that click. The
        // closing Cancel can only take effect if the dialog stayed open, which the IDCANCEL result
        // confirms.
        startScriptSession(click(kDayMonthYearButton) + type(kCenturyBox, box) + click(IDOK) + "answer OK\n" +
                           click(IDCANCEL));
        EXPECT_EQ(DialogBox(1, kDateFormatTemplate, 0, DateFormatDialog), IDCANCEL);
        EXPECT_NE(takeTranscript().find(refused), std::string::npos) << box;
        endScriptSession();
        EXPECT_EQ(defaultCentury(), 20);
        // Day first was clicked in the refused dialog too, so this shows that the order is not
        // taken when the century is refused.
        EXPECT_EQ(dateOrder(), kMonthDayYear);
    }
    // The system-format button reads the box at once, and Cancel does not undo it.
    runDialog(type(kCenturyBox, "18") + click(kSystemFormatButton) + click(IDCANCEL));
    EXPECT_EQ(defaultCentury(), 18);
    // Century 18 is still in effect after the Cancel, so it is set back to 19 for the other tests.
    runDialog(click(kMonthDayYearButton) + type(kCenturyBox, "19") + click(IDOK));
    EXPECT_EQ(defaultCentury(), 19);
}

}  // namespace

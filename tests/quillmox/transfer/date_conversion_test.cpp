#include "quillmox/transfer/date_conversion.h"

#include "common/messages.h"
#include "platform/library/library.h"
#include "platform/profile/profile.h"
#include "platform/ui/script_session.h"
#include "platform/ui/window_core.h"
#include "resources/quillmox/quillmox_resources.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class DateConversionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("FERNWICK_LIBPATH", FERNWICK_TEST_LIBDIR, 1);
        settings = std::filesystem::temp_directory_path() / ("date_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(settings);
        setenv("FERNWICK_WINDIR", settings.c_str(), 1);
        registerResources(quillmoxResources());
        programInstance = 1;
        controls = LoadLibrary("Bwcc.DLL");
    }
    static void TearDownTestSuite() {
        FreeLibrary(controls);
        std::filesystem::remove_all(settings);
    }
    void TearDown() override { endScriptSession(); }

    // Runs the Date Format dialog with the user's actions given as script lines.
    static int runDialog(const std::string& actions) {
        startScriptSession(actions);
        int result = DialogBox(1, kDateFormatTemplate, 0, DateFormatDialog);
        endScriptSession();
        return result;
    }

    static std::string converted(const char* text) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%s", text);
        convertDate(buffer);
        return buffer;
    }

    static inline std::filesystem::path settings;
    static inline HINSTANCE controls = 0;
};

TEST_F(DateConversionTest, MonthDayYearIsTheFirstOrder) {
    ASSERT_EQ(dateOrder(), kMonthDayYear);
    ASSERT_EQ(defaultCentury(), kInitialCentury);
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"12/31/93", "19931231"}, {"1-5-93", "19930105"}, {"13/45/1993", "19930145"},
        {"0/1/93", "19930101"},   {"123193", ""},         {"", ""},
        {"not a date", ""},       {"12/31/1993", "19931231"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(converted(c.in), c.out) << c.in;
    }
}

// The pattern the conversion follows, as the C library reads and writes it.
std::string byPattern(const char* text, DateOrder order, int century) {
    int first = 0, second = 0, third = 0;
    const char* format = order == kYearMonthDay ? "%4d%*c%2d%*c%2d" : "%2d%*c%2d%*c%4d";
    if (std::sscanf(text, format, &first, &second, &third) < 3) return "";
    int year = order == kYearMonthDay ? first : third;
    int month = order == kMonthDayYear ? first : second;
    int day = order == kMonthDayYear ? second : order == kDayMonthYear ? first : third;
    if (month < 1 || month > 12) month = 1;
    if (year < 100) year += century * 100;
    char out[kConvertedDateSize];
    std::snprintf(out, sizeof out, "%04d%02d%02d", year, month, day);
    return out;
}

TEST_F(DateConversionTest, ReadsAndWritesDatesAsTheScanPatternDoes) {
    const char* tricky[] = {"12/31/93", " 1 / 2 /  93", "+1/-2/+93", "-1/-1/-999", "1/2/3", "1/2/", "1/2",
                            "12345", "99/99/9999", "1-2-19935", "\t7.8.66", "--1/2/3", "+/1/2", "1//2/3"};
    // Texts of blanks, signs, digits and separators, the same every run.
    std::vector<std::string> texts(std::begin(tricky), std::end(tricky));
    unsigned seed = 12345;
    const char alphabet[] = " +-0123456789/.";
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        for (int length = (seed = seed * 1103515245 + 12345) >> 16 & 15; length > 0; --length)
            text += alphabet[((seed = seed * 1103515245 + 12345) >> 16) % (sizeof alphabet - 1)];
        texts.push_back(text);
    }
    const struct {
        const char* script;
        DateOrder order;
    } orders[] = {{"click 302\ntype 309 7\nclick 1\n", kMonthDayYear},
                  {"click 303\ntype 309 19\nclick 1\n", kDayMonthYear},
                  {"click 304\ntype 309 0\nclick 1\n", kYearMonthDay}};
    for (const auto& each : orders) {
        runDialog(each.script);
        ASSERT_EQ(dateOrder(), each.order);
        for (const std::string& text : texts)
            ASSERT_EQ(converted(text.c_str()), byPattern(text.c_str(), each.order, defaultCentury())) << text;
    }
    runDialog("click 302\ntype 309 19\nclick 1\n");
}

TEST_F(DateConversionTest, CancelKeepsTheOrderInEffect) {
    EXPECT_EQ(runDialog("click 303\nclick 2\n"), IDCANCEL);
    EXPECT_EQ(dateOrder(), kMonthDayYear);
}

TEST_F(DateConversionTest, OrdersChosenInTheDialog) {
    // OK also takes the century the box shows; keep 19 for the two-digit year below.
    EXPECT_EQ(runDialog("click 303\ntype 309 19\nclick 1\n"), IDOK);
    EXPECT_EQ(converted("31.12.1993"), "19931231");
    EXPECT_EQ(converted("31.12.93"), "19931231");
    runDialog("click 304\ntype 309 19\nclick 1\n");
    EXPECT_EQ(converted("1993/12/31"), "19931231");
    runDialog("click 302\ntype 309 19\nclick 1\n");
    EXPECT_EQ(dateOrder(), kMonthDayYear);
}

TEST_F(DateConversionTest, OkTakesTheSystemFormatShownSelected) {
    WritePrivateProfileString("intl", "iDate", "1", kSystemProfileName);
    runDialog("click 1\n");
    EXPECT_EQ(dateOrder(), kDayMonthYear);
    WritePrivateProfileString("intl", "iDate", "7", kSystemProfileName);
    EXPECT_EQ(systemDateOrder(), kMonthDayYear);
    WritePrivateProfileString("intl", "iDate", nullptr, kSystemProfileName);
    runDialog("click 302\nclick 1\n");
}

TEST_F(DateConversionTest, DefaultCentury) {
    // OK takes a number from 0 to 99 from the box; anything else keeps the century in effect.
    runDialog("click 302\ntype 309 20\nclick 1\n");
    EXPECT_EQ(defaultCentury(), 20);
    EXPECT_EQ(converted("1/2/03"), "20030102");
    runDialog("click 302\ntype 309 x\nclick 1\n");
    EXPECT_EQ(defaultCentury(), 20);
    runDialog("click 302\ntype 309 \"\"\nclick 1\n");
    EXPECT_EQ(defaultCentury(), 20);
    // The system-format button reads the box at once, and Cancel does not undo it.
    runDialog("type 309 18\nclick 301\nclick 2\n");
    EXPECT_EQ(defaultCentury(), 18);
    runDialog("click 302\ntype 309 19\nclick 1\n");
    EXPECT_EQ(defaultCentury(), 19);
}

}  // namespace

/*
 * Table-driven checks of three text helpers: the full stop put after a failure message, the
 * application title taken from a program path, and the long time format. Each row pairs an input
 * with the exact text expected, and a failing row names itself in the output. The time tests first
 * build the settings by hand, then read them from a locale.
 */
#include "app/panels/report_text.h"

#include <gtest/gtest.h>

#include "app/window/long_time_format.h"

namespace smartcar {
namespace {

TEST(ReportText, AddsAFullStopAfterCharactersAboveIt) {
    // The last character's code decides, not its meaning: a stop is added only when it lies above
    // '.' (0x2E). So '/' (0x2F), '?' and ']' get one, while ',' (0x2C), ')', '!', a quote and a
    // space don't. An empty message stays empty.
    const std::pair<const char*, const char*> table[] = {
        {"File not found", "File not found."},
        {"I/O error 5", "I/O error 5."},
        {"'x' is not a valid integer value", "'x' is not a valid integer value."},
        {"Why?", "Why?."},
        {"[bracket]", "[bracket]."},
        {"数据", "数据."},
        {"Done.", "Done."},
        {"Stop!", "Stop!"},
        {"(closed)", "(closed)"},
        {"quoted'", "quoted'"},
        {"trailing ", "trailing "},
        {"", ""},
        {"ends with slash/", "ends with slash/."},
        {"ends with comma,", "ends with comma,"},
    };
    for (const auto& [message, shown] : table) {
        EXPECT_EQ(ReportText(QString::fromUtf8(message)), QString::fromUtf8(shown)) << message;
    }
}

TEST(ApplicationTitle, IsTheFileNameCutAtTheFirstDotWithTheRestInLowerCase) {
    // The folder goes before the cut, or the dot in "./Project1.exe" would leave nothing.
    // "SmartCar.Replay.exe" is cut to "SmartCar", then lowered after its first letter to
    // "Smartcar"; that first letter keeps its case, as "x" shows.
    const std::pair<const char*, const char*> table[] = {
        {"/usr/bin/smartcar-replay", "smartcar-replay"},
        {"C:/Tools/SmartCar.Replay.exe", "Smartcar"},
        {"./Project1.exe", "Project1"},
        {"SMARTCAR", "Smartcar"},
        {"x", "x"},
    };
    for (const auto& [path, title] : table) {
        EXPECT_EQ(ApplicationTitle(QString::fromUtf8(path)), QString::fromUtf8(title)) << path;
    }
}

TEST(LongTimeFormat, WritesTheTimeAsTheRegionalSettingsSay) {
    TimeFormatSettings h24;
    h24.TwelveHour = false;
    h24.LeadingZero = false;
    h24.Separator = ":";
    TimeFormatSettings h24zero = h24;
    h24zero.LeadingZero = true;
    TimeFormatSettings h12;
    h12.TwelveHour = true;
    h12.AmDesignator = "AM";
    h12.PmDesignator = "PM";
    TimeFormatSettings h12first = h12;
    h12first.DesignatorFirst = true;
    h12first.Separator = ".";
    const TimeFormatSettings missing;  // 12-hour, no leading zero, ":", "am"/"pm" after

    struct Case {
        const TimeFormatSettings* settings;
        int h, m, s;
        const char* text;
    };
    // On the 12-hour clock, hour 0 is written 12 AM, 12 stays 12 PM and 21 becomes 9 PM. The
    // leading zero setting touches the hour only: minutes and seconds have two digits in every
    // row.
    const Case table[] = {
        {&h24, 9, 5, 3, "9:05:03"},          {&h24zero, 9, 5, 3, "09:05:03"},
        {&h24, 21, 5, 3, "21:05:03"},        {&h24, 0, 0, 0, "0:00:00"},
        {&h12, 21, 5, 3, "9:05:03 PM"},      {&h12, 0, 30, 0, "12:30:00 AM"},
        {&h12, 12, 0, 0, "12:00:00 PM"},     {&h12, 11, 59, 59, "11:59:59 AM"},
        {&h12first, 13, 1, 2, "PM 1.01.02"}, {&missing, 21, 5, 3, "9:05:03 pm"},
        {&missing, 7, 5, 3, "7:05:03 am"},
    };
    for (const auto& c : table) {
        EXPECT_EQ(FormatLongTime(*c.settings, c.h, c.m, c.s), QString::fromUtf8(c.text)) << c.text;
    }
}

TEST(LongTimeFormat, ReadsTheSettingsFromALocale) {
    // Only the first ten characters, the length of "9:05:03 PM", are compared; what follows them
    // is left open.
    const TimeFormatSettings us =
        TimeFormatFromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(FormatLongTime(us, 21, 5, 3).left(10), QStringLiteral("9:05:03 PM"));
    // The German settings give a 24-hour clock with a leading zero, so 9 becomes 09 and no
    // designator follows.
    const TimeFormatSettings de = TimeFormatFromLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatLongTime(de, 9, 5, 3), QStringLiteral("09:05:03"));
}

}  // namespace
}  // namespace smartcar

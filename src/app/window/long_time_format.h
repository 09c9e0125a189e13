#pragma once

#include <QLocale>
#include <QString>
#include <optional>

namespace smartcar {

// The regional settings the clock is written with; a setting the system does not give
// stays empty and takes the documented default.
struct TimeFormatSettings {
    std::optional<bool> TwelveHour;       // default: 12-hour clock
    std::optional<bool> LeadingZero;      // default: none
    std::optional<QString> Separator;     // default ":"
    std::optional<QString> AmDesignator;  // default "am"
    std::optional<QString> PmDesignator;  // default "pm"
    std::optional<bool> DesignatorFirst;  // default: after the time
};

// The time of day in the long time format of the settings.
QString FormatLongTime(const TimeFormatSettings& settings, int hour, int minute, int second);

// Reads the settings from a locale's long time pattern and designators.
TimeFormatSettings TimeFormatFromLocale(const QLocale& locale);

}  // namespace smartcar

/*
 * Writes a time of day from optional regional settings and derives those settings from a Qt
 * locale. TimeFormatFromLocale fills in only what the locale's long pattern and designators tell;
 * FormatLongTime supplies a default for each setting left empty. The two meet only in
 * TimeFormatSettings, so settings can also be filled in by hand.
 */
#include "long_time_format.h"

#include <QRegularExpression>

namespace smartcar {

namespace {

// Pads but never cuts: 5 becomes "05" and 12 stays "12".
QString TwoDigits(int value) {
    return QString::number(value).rightJustified(2, u'0');
}

// The pattern without its quoted literals, which may hold letters of their own.
QString WithoutQuoted(const QString& pattern) {
    // Quote marks are dropped and each quoted character becomes a space, so "HH'h'mm" turns into
    // "HH mm". Positions found later are therefore positions in this text, not in the locale's
    // pattern.
    QString plain;
    bool quoted = false;
    for (QChar c : pattern) {
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        plain += quoted ? QChar(u' ') : c;
    }
    return plain;
}

}  // namespace

QString FormatLongTime(const TimeFormatSettings& s, int hour, int minute, int second) {
    const bool twelveHour = s.TwelveHour.value_or(true);
    int shownHour = hour;
    if (twelveHour) {
        // On the 12-hour clock 13 gives 1, while 0 and 12 both give 0 here and are shown as 12.
        shownHour = hour % 12;
        if (shownHour == 0)
            shownHour = 12;
    }
    const QString separator = s.Separator.value_or(QStringLiteral(":"));
    QString text =
        s.LeadingZero.value_or(false) ? TwoDigits(shownHour) : QString::number(shownHour);
    text += separator + TwoDigits(minute) + separator + TwoDigits(second);
    if (!twelveHour)
        return text;
    // Chosen by the original hour, as shownHour is 12 at both midnight and noon. With all
    // defaults, 0, 5, 9 gives "12:05:09 am".
    const QString designator = hour < 12 ? s.AmDesignator.value_or(QStringLiteral("am"))
                                         : s.PmDesignator.value_or(QStringLiteral("pm"));
    return s.DesignatorFirst.value_or(false) ? designator + u' ' + text : text + u' ' + designator;
}

TimeFormatSettings TimeFormatFromLocale(const QLocale& locale) {
    TimeFormatSettings s;
    const QString pattern = WithoutQuoted(locale.timeFormat(QLocale::LongFormat));
    const auto hourAt = pattern.indexOf(QRegularExpression(QStringLiteral("[hH]")));
    const auto designatorAt = pattern.indexOf(QRegularExpression(QStringLiteral("[aA]")));
    if (hourAt >= 0) {
        const QChar hourLetter = pattern[hourAt];
        const bool doubled = hourAt + 1 < pattern.size() && pattern[hourAt + 1] == hourLetter;
        s.LeadingZero = doubled;
        // In Qt's patterns a small h means 12 hours only together with an AM/PM mark; alone it
        // runs from 0 to 23.
        s.TwelveHour = hourLetter == u'h' && designatorAt >= 0;
        const auto minuteAt = pattern.indexOf(u'm', hourAt);
        const auto separatorFrom = hourAt + (doubled ? 2 : 1);
        // For "h:mm:ss AP" the hour is at 0 and the minute at 2, so the one character at 1 is the
        // separator. With no minute found, or nothing between the two, it stays unset.
        if (minuteAt > separatorFrom)
            s.Separator = pattern.mid(separatorFrom, minuteAt - separatorFrom);
        if (designatorAt >= 0)
            s.DesignatorFirst = designatorAt < hourAt;
    }
    if (!locale.amText().isEmpty())
        s.AmDesignator = locale.amText();
    if (!locale.pmText().isEmpty())
        s.PmDesignator = locale.pmText();
    return s;
}

}  // namespace smartcar

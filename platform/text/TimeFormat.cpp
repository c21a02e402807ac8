// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/text/TimeFormat.h"

QChar timeSeparator(const QLocale& locale)
{
    // The text between the hour field and the minute field of the short time format, with
    // quoted literals ('h' in "HH 'h' mm") skipped over when looking for the fields. Only
    // a single mark is a separator; a quoted literal, a letter or nothing at all gives ':'.
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    qsizetype hourEnd = -1;
    qsizetype minuteStart = -1;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size() && minuteStart < 0; ++i) {
        const QChar c = format[i];
        if (c == u'\'') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == u'h' || c == u'H') {
            hourEnd = i + 1;
        } else if (c == u'm' && hourEnd >= 0) {
            minuteStart = i;
        }
    }
    if (hourEnd < 0 || minuteStart < 0)
        return QLatin1Char(':');
    const QString between = format.mid(hourEnd, minuteStart - hourEnd).trimmed();
    if (between.size() != 1)
        return QLatin1Char(':');
    const QChar separator = between[0];
    if (separator == u'\'' || separator.isLetterOrNumber() || separator.isSpace())
        return QLatin1Char(':');
    return separator;
}

QChar systemTimeSeparator()
{
    return timeSeparator(QLocale::system());
}

QString formatClockText(const QTime& time, QChar separator)
{
    const int fields[] = { time.hour(), time.minute(), time.second() };
    // Built digit by digit: this runs at every tick.
    QString text(8, separator);
    for (int i = 0; i < 3; ++i) {
        const int n = fields[i];
        if (n < 0 || n > 99)
            return QStringLiteral("%1%2%3%4%5")
                .arg(time.hour(), 2, 10, QLatin1Char('0'))
                .arg(separator)
                .arg(time.minute(), 2, 10, QLatin1Char('0'))
                .arg(separator)
                .arg(time.second(), 2, 10, QLatin1Char('0'));
        text[3 * i] = QLatin1Char(char('0' + n / 10));
        text[3 * i + 1] = QLatin1Char(char('0' + n % 10));
    }
    return text;
}

QString programLine(const QString& file, const QString& parameters)
{
    return file + QLatin1Char(' ') + parameters;
}

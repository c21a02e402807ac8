#include "platform/text/TimeFormat.h"

QChar timeSeparator(const QLocale& locale)
{
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    qsizetype i = 0;
    while (i < format.size() && format[i] != u'h' && format[i] != u'H')
        ++i;
    while (i < format.size() && (format[i] == u'h' || format[i] == u'H'))
        ++i;
    const qsizetype start = i;
    while (i < format.size() && format[i] != u'm')
        ++i;
    QString separator = format.mid(start, i - start);
    separator.remove(QLatin1Char('\''));
    separator = separator.trimmed();
    if (separator.size() != 1 || i == format.size())
        return QLatin1Char(':');
    return separator[0];
}

QChar systemTimeSeparator()
{
    return timeSeparator(QLocale::system());
}

QString formatClockText(const QTime& time, QChar separator)
{
    auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return two(time.hour()) + separator + two(time.minute()) + separator + two(time.second());
}

QString padStartTimeText(const QString& text)
{
    return text.size() == 1 ? QLatin1Char('0') + text : text;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "settings/Schedule.h"

#include "platform/Errors.h"
#include "platform/text/TimeFormat.h"
#include "platform/text/WholeNumber.h"

// Keeps the start time and the program line, and tells when the clock has reached the start.
// setStartTime() pads the two texts and converts each once into a StartTimeText; a text that is no
// number is kept with its error, which value() raises only when startTimeReached() or another
// caller asks. minuteOfDay() reads number() instead and so raises no conversion error.
StartTimeText::StartTimeText(const QString& text)
    : m_text(text)
    , m_number(parseWholeNumber(text))
{
    if (!m_number)
        m_error = invalidIntegerMessage(text);
}

qint32 StartTimeText::value() const
{
    if (!m_number)
        throw ConvertError(m_error);
    return *m_number;
}

QString padStartTimeText(const QString& text)
{
    return text.size() == 1 ? QLatin1Char('0') + text : text;
}

bool startTimeReached(const QTime& clock, const StartTimeText& hour, const StartTimeText& minute)
{
    if (hour.value() != clock.hour())
        return false;
    return minute.value() == clock.minute();
}

QString Schedule::startCaption() const
{
    return m_hour.text() + QLatin1Char(':') + m_minute.text();
}

std::optional<int> Schedule::minuteOfDay() const
{
    const std::optional<qint32> hour = m_hour.number();
    const std::optional<qint32> minute = m_minute.number();
    if (!hour || !minute || *hour < 0 || *hour > 23 || *minute < 0 || *minute > 59)
        return std::nullopt;
    // 7:30 gives 7 * 60 + 30 = 450, and the last minute, 23:59, gives 1439.
    return *hour * 60 + *minute;
}

QString Schedule::programLine() const
{
    return ::programLine(m_file, m_parameters);
}

void Schedule::setStartTime(const QString& hour, const QString& minute)
{
    m_hour = StartTimeText(padStartTimeText(hour));
    m_minute = StartTimeText(padStartTimeText(minute));
    // Sent after both texts are replaced, so no observer sees a new hour with the old minute.
    Q_EMIT startTimeChanged();
}

void Schedule::setProgram(const QString& file, const QString& parameters)
{
    m_file = file;
    m_parameters = parameters;
    Q_EMIT programChanged();
}

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "app/Tick.h"

#include "platform/text/WholeNumber.h"

bool startTimeReached(const QString& clockHour, const QString& clockMinute, const QString& alarmHour,
    const QString& alarmMinute)
{
    const qint32 startHour = strToInt(alarmHour);
    if (startHour != strToInt(clockHour))
        return false;
    const qint32 startMinute = strToInt(alarmMinute);
    return startMinute == strToInt(clockMinute);
}

QString quotedParameters(const QString& params)
{
    return QLatin1Char('"') + params + QLatin1Char('"');
}

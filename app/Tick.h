// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "platform/text/TimeFormat.h"

#include <QString>

// The pure logic of the clock window: the tick's comparison, the parameter text,
// the padding of the start time.

// Whether the clock's hour and minute texts equal the start hour and minute, as whole
// numbers. Converts the start hour, then the clock hour; the minutes only when the
// hours are equal. Raises ConvertError for a text that is no whole number.
bool startTimeReached(const QString& clockHour, const QString& clockMinute, const QString& alarmHour,
    const QString& alarmMinute);

// The parameter text of the launch: the stored parameters in double quotes, whatever they hold.
QString quotedParameters(const QString& params);

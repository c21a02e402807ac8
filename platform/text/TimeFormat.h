// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QChar>
#include <QLocale>
#include <QString>
#include <QTime>

// The time separator of a locale's time format: the one mark between hour and minute, such as
// ':' or '.'; ':' where the locale has none (a quoted literal, a letter, several characters).
QChar timeSeparator(const QLocale& locale);

// The time separator of the user's locale (LC_TIME, then LANG).
QChar systemTimeSeparator();

// "hh:mm:ss" with the given separator in place of each colon: hours 00 to 23 in every locale.
QString formatClockText(const QTime& time, QChar separator);

// The program line of the clock window: the file, one blank and the parameter text.
QString programLine(const QString& file, const QString& parameters);

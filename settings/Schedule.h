// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <optional>
#include <QObject>
#include <QString>
#include <QTime>

// A start hour or minute as the clock window keeps it: the text as stored and shown, and
// its whole number, or the conversion error for a text that is none. The text is converted
// once, when it is set; the tick raises the kept error.
class StartTimeText {
public:
    StartTimeText()
        : StartTimeText(QString())
    {
    }
    explicit StartTimeText(const QString& text);

    const QString& text() const { return m_text; }
    // The whole number; none for a text that is no whole number.
    std::optional<qint32> number() const { return m_number; }
    // The whole number; raises ConvertError "'<text>' is not a valid integer value" for a
    // text that is none.
    qint32 value() const;

private:
    QString m_text;
    std::optional<qint32> m_number;
    QString m_error;
};

// The start hour and minute texts: one exactly one character long gets a "0" in front;
// any other, the empty text included, is left unchanged.
QString padStartTimeText(const QString& text);

// Whether a time of day's hour and minute equal the start hour and minute. Raises the start
// hour's conversion error first; the minute's only when the hours are equal.
bool startTimeReached(const QTime& clock, const StartTimeText& hour, const StartTimeText& minute);

// What the clock window works from: the start time and the program line it shows. The
// clock window owns it and loads it from the store at start-up, the Options dialog's close
// sets it; the captions, the tick, the missed-minute offer and the launch watch follow it.
// The launch itself reads the program line from the store at the start minute.
class Schedule : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const StartTimeText& hour() const { return m_hour; }
    const StartTimeText& minute() const { return m_minute; }
    // The start-time caption: the hour and minute texts joined by a literal ':', whatever
    // the locale's separator.
    QString startCaption() const;
    // The start minute in minutes after midnight; none when the start time is no time of day
    // (a text that is no whole number, an hour of 24, a minute of 60 or -1).
    std::optional<int> minuteOfDay() const;

    const QString& file() const { return m_file; }
    const QString& parameters() const { return m_parameters; }
    // The program line as the clock window shows it: the file, one blank and the parameters.
    QString programLine() const;

    // Pads both texts (padStartTimeText), converts them and tells the observers.
    void setStartTime(const QString& hour, const QString& minute);
    void setProgram(const QString& file, const QString& parameters);

Q_SIGNALS:
    void startTimeChanged();
    void programChanged();

private:
    StartTimeText m_hour;
    StartTimeText m_minute;
    QString m_file;
    QString m_parameters;
};

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "app/MissedMinute.h"

#include "platform/Platform.h"
#include "settings/Schedule.h"

#include <cstdio>
#include <QCoreApplication>

namespace {

// Finds a start minute the clock jumped over by comparing each tick's wall-clock time with the
// previous one's, then offers the launch to the user. tick remembers the time and asks
// startMinuteMissed; offer posts a notification or, failing that, writes a line to standard error.
// m_offer holds the one open offer, with zero for none, so withdraw may be called at any time.
constexpr qint64 MinuteMsecs = 60 * 1000;
constexpr qint64 DayMsecs = 24 * 60 * MinuteMsecs;

// The date and time of day as one count, with every day 24 hours long: the clock's view.
qint64 wallClockMsecs(const QDateTime& time)
{
    return time.date().toJulianDay() * DayMsecs + time.time().msecsSinceStartOfDay();
}

QString startTimeText(int hour, int minute)
{
    return QString::asprintf("%02d:%02d", hour, minute);
}

}

bool startMinuteMissed(const QDateTime& previousTick, const QDateTime& tick, int startHour, int startMinute)
{
    if (startHour < 0 || startHour > 23 || startMinute < 0 || startMinute > 59)
        return false;
    const qint64 before = wallClockMsecs(previousTick);
    const qint64 after = wallClockMsecs(tick);
    // A clock that stood still or went back has passed over nothing.
    if (after <= before)
        return false;
    const qint64 startOfDay = startHour * 60 * MinuteMsecs + startMinute * MinuteMsecs;
    const qint64 intoStartMinute = tick.time().msecsSinceStartOfDay() - startOfDay;
    if (intoStartMinute >= 0 && intoStartMinute < MinuteMsecs)
        return false;
    // The first start of the minute after the previous tick; the minute is missed when
    // it has ended by this tick.
    qint64 start = previousTick.date().toJulianDay() * DayMsecs + startOfDay;
    // A start at or before the previous tick is no longer ahead of it, so the next day's counts.
    // For a start time of 08:00, ticks at 07:59:50 and 08:01:00 miss the minute, while a previous
    // tick at 09:00 looks to 08:00 tomorrow.
    if (start <= before)
        start += DayMsecs;
    return start + MinuteMsecs <= after;
}

MissedMinute::MissedMinute(const Schedule& schedule, std::function<void()> openNow)
    : m_schedule(schedule)
    , m_openNow(std::move(openNow))
{
}

MissedMinute::~MissedMinute()
{
    // Its answers would reach nobody.
    withdraw();
}

void MissedMinute::tick(const QDateTime& now)
{
    // Stored before any return, so a tick with an unusable start time still serves as the next
    // one's predecessor. The first tick has nothing to compare with.
    const QDateTime previous = std::exchange(m_previousTick, now);
    if (!previous.isValid())
        return;
    const std::optional<qint32> hour = m_schedule.hour().number();
    const std::optional<qint32> minute = m_schedule.minute().number();
    if (!hour || !minute)
        return;
    if (startMinuteMissed(previous, now, *hour, *minute))
        offer(*hour, *minute, previous, now);
}

void MissedMinute::offer(int hour, int minute, const QDateTime& from, const QDateTime& to)
{
    // The older offer goes first: its number is overwritten below and could not be withdrawn
    // afterwards.
    withdraw();
    const QString start = startTimeText(hour, minute);
    Notification notification;
    notification.summary = QCoreApplication::translate("MissedMinute", "Missed %1").arg(start);
    notification.body = m_schedule.programLine().trimmed();
    notification.actions
        = { { QString::fromLatin1(OpenKey), QCoreApplication::translate("MissedMinute", "Open now") },
              { QString::fromLatin1(DismissKey), QCoreApplication::translate("MissedMinute", "Dismiss") } };
    notification.resident = true;
    notification.onAction = [this](const QString& key) {
        // Whatever the answer, the offer is done with; the service may not remove it.
        withdraw();
        if (key == QLatin1String(OpenKey))
            m_openNow();
    };
    m_offer = platform().notify(notification);
    // Zero means no notification was posted, and the line on standard error takes its place.
    if (m_offer != 0)
        return;
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    const QString line
        = QStringLiteral("%1: missed the start minute %2: the clock went from %3 to %4; "
                         "waiting for the next one\n")
              .arg(QCoreApplication::applicationName(), start, from.toString(format), to.toString(format));
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

void MissedMinute::withdraw()
{
    // The number is cleared before the call, so a repeated withdraw does nothing.
    if (m_offer != 0)
        platform().withdrawNotification(std::exchange(m_offer, 0));
}

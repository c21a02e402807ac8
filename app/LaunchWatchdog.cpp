// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "app/LaunchWatchdog.h"

#include "platform/Application.h"
#include "platform/Platform.h"
#include "platform/text/ErrorLine.h"
#include "settings/Schedule.h"

#include <initializer_list>
#include <QCoreApplication>
#include <QDateTime>
#include <QMetaObject>
#include <QObject>

namespace {

// Launches from the alarm's thread when the GUI thread's ticks stop around the start minute. Each
// wake compares the tick counter with its value at the last check and sets the next alarm; only
// then, with the mutex released, does it launch. The mutex guards the plan: the start minute, its
// occurrence, the last check and the stop flag. The tick count and the launch claim are atomics,
// and the claim keeps the tick and the watch from both launching.
constexpr qint64 SecondMsecs = 1000;
constexpr qint64 MinuteMsecs = 60 * SecondMsecs;
constexpr qint64 DayMsecs = 24 * 60 * MinuteMsecs;

}

std::optional<qint64> startMinuteNotOver(qint64 msecs, int minuteOfDay)
{
    if (minuteOfDay < 0 || minuteOfDay >= 24 * 60)
        return std::nullopt;
    const QTime wallTime(minuteOfDay / 60, minuteOfDay % 60);
    const QDate today = QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime).date();
    std::optional<qint64> first;
    // Today's may be over, tomorrow's in a gap; yesterday's for a clock that has gone back.
    for (int day = -1; day <= 2; ++day) {
        const QDate date = today.addDays(day);
        const qint64 wall = QDateTime(date, wallTime, Qt::UTC).toMSecsSinceEpoch();
        // The offsets from UTC a day before and after: both, across a daylight-saving change.
        for (const qint64 probe : { wall - DayMsecs, wall + DayMsecs }) {
            const qint64 offset = QDateTime::fromMSecsSinceEpoch(probe, Qt::LocalTime).offsetFromUtc();
            // The wall time was encoded as if it were UTC, so taking off a local offset gives the
            // real instant: 02:30 at two hours ahead of UTC becomes 00:30 UTC.
            const qint64 start = wall - offset * SecondMsecs;
            const QDateTime local = QDateTime::fromMSecsSinceEpoch(start, Qt::LocalTime);
            // Reading the instant back rejects an offset that does not apply there. In a
            // daylight-saving gap neither offset gives the minute back, so that day adds nothing.
            if (local.date() != date || local.time() != wallTime || start + MinuteMsecs <= msecs)
                continue;
            // When the clock shows the minute twice, both offsets pass, and the earlier one that
            // is not over wins.
            if (!first || start < *first)
                first = start;
        }
    }
    return first;
}

LaunchWatchdog::LaunchWatchdog(
    QObject* context, const Schedule& schedule, std::function<bool()> launch, std::function<void()> close)
    : m_context(context)
    , m_schedule(schedule)
    , m_launch(std::move(launch))
    , m_close(std::move(close))
{
    m_alarm = platform().createWallClockAlarm([this](WallClockAlarm::Wake reason) { wake(reason); });
    m_observation = QObject::connect(&schedule, &Schedule::startTimeChanged, [this] { startTimeChanged(); });
    // The signal reports later changes only, so the present start time is read here. The alarm
    // must exist by now, because arm does nothing without one.
    startTimeChanged();
}

LaunchWatchdog::~LaunchWatchdog()
{
    // The connection has no receiver object to end it, and the schedule outlives the watch: left
    // in place, its lambda would call a destroyed object.
    QObject::disconnect(m_observation);
    m_alarm.reset();
}

void LaunchWatchdog::startTimeChanged()
{
    const std::optional<int> minuteOfDay = m_schedule.minuteOfDay();
    {
        const std::lock_guard lock(m_mutex);
        m_startMinuteOfDay = minuteOfDay;
    }
    replan();
}

void LaunchWatchdog::guiTicked()
{
    ++m_guiTicks;
}

bool LaunchWatchdog::claimLaunch()
{
    // The first caller gets the old value false and wins. The flag is never set back, so a claim
    // stands even when the launch after it fails.
    if (m_launchClaimed.exchange(true))
        return false;
    platform().endProcessAfter(EndDeadlineMsecs);
    return true;
}

void LaunchWatchdog::stop()
{
    const std::lock_guard lock(m_mutex);
    m_stopped = true;
    if (m_alarm)
        m_alarm->clear();
}

void LaunchWatchdog::replan()
{
    const std::lock_guard lock(m_mutex);
    m_lastCheck.reset();
    // Dropped too, or arm would keep an occurrence worked out for the old start time or clock
    // until it ended.
    m_startMinute.reset();
    arm(platform().currentDateTime().toMSecsSinceEpoch());
}

void LaunchWatchdog::arm(qint64 now)
{
    if (!m_alarm)
        return;
    if (m_stopped || !m_startMinuteOfDay) {
        m_startMinute.reset();
        m_alarm->clear();
        return;
    }
    if (!m_startMinute || *m_startMinute + MinuteMsecs <= now)
        m_startMinute = startMinuteNotOver(now, *m_startMinuteOfDay);
    while (m_startMinute) {
        // One second before the minute, to count the ticks before it; then each second of it.
        const qint64 first = *m_startMinute - SecondMsecs + CheckDelayMsecs;
        const qint64 last = *m_startMinute + MinuteMsecs - SecondMsecs + CheckDelayMsecs;
        // Counted from the start of the minute, the checks run from -0.7 s to 59.3 s. At 12.35 s,
        // 13 whole seconds have passed since the first, so the next is at 13.3 s. A wake exactly
        // on a check moves on to the following one.
        const qint64 next = now < first ? first : first + ((now - first) / SecondMsecs + 1) * SecondMsecs;
        if (next <= last) {
            m_alarm->set(next);
            return;
        }
        // After 59.3 s no check is left although the minute still runs, so the search goes on from
        // the minute's end.
        m_startMinute = startMinuteNotOver(*m_startMinute + MinuteMsecs, *m_startMinuteOfDay);
    }
    m_alarm->clear();
}

// After a check at 5.3 s, the tick of second 6 counts as due from 6.3 s on; an unchanged counter
// then means it was missed.
bool LaunchWatchdog::missedTick(qint64 now)
{
    if (!m_startMinute || now < *m_startMinute - SecondMsecs || now >= *m_startMinute + MinuteMsecs)
        return false;
    const quint64 ticks = m_guiTicks;
    // A second has turned since the last check, and its tick has had time to come (a late
    // wake may come just before the next check).
    const bool tickDue
        = m_lastCheck && (*m_lastCheck / SecondMsecs + 1) * SecondMsecs + CheckDelayMsecs <= now;
    // Counted only once the GUI thread has ticked: its start-up is no missed tick.
    const bool missed = tickDue && ticks > 0 && ticks == m_ticksAtLastCheck;
    m_lastCheck = now;
    m_ticksAtLastCheck = ticks;
    return missed;
}

void LaunchWatchdog::wake(WallClockAlarm::Wake reason)
{
    if (reason == WallClockAlarm::Wake::ClockChanged) {
        replan();
        return;
    }
    std::optional<int> startMinuteOfDay;
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopped)
            return;
        const qint64 now = platform().currentDateTime().toMSecsSinceEpoch();
        // Checked before arm, which may move m_startMinute on to the next occurrence and so put
        // this check outside its minute.
        const bool missed = missedTick(now);
        arm(now);
        if (missed)
            startMinuteOfDay = m_startMinuteOfDay;
    }
    if (startMinuteOfDay)
        launchInTheTicksPlace(*startMinuteOfDay);
}

void LaunchWatchdog::launchInTheTicksPlace(int startMinuteOfDay)
{
    // Only a shortcut: the tick may still claim after this line, and m_launch then returns false.
    if (m_launchClaimed)
        return;
    // The clock as the tick reads it.
    const QTime clock = platform().currentTime();
    // Checks begin one second early, so a tick missed before the minute must not launch yet.
    if (clock.hour() * 60 + clock.minute() != startMinuteOfDay)
        return;
    try {
        if (!m_launch())
            return;
    } catch (...) {
        writeErrorLine(QCoreApplication::applicationName() + QLatin1String(": ") + currentExceptionLine());
        return;
    }
    writeErrorLine(QCoreApplication::applicationName()
        + QLatin1String(": the window missed the start minute's tick; the program was launched without it"));
    // Queued, because the window belongs to the context's thread and this runs on the alarm's.
    QMetaObject::invokeMethod(m_context, m_close, Qt::QueuedConnection);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "app/LaunchWatchdog.h"

#include "platform/Application.h"
#include "platform/Platform.h"
#include "platform/text/ErrorLine.h"
#include "settings/Schedule.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

LaunchWatchdog::LaunchWatchdog(
    QObject* context, const Schedule& schedule, std::function<bool()> launch, std::function<void()> close)
    : m_context(context)
    , m_schedule(schedule)
    , m_launch(std::move(launch))
    , m_close(std::move(close))
{
    m_observation = QObject::connect(&schedule, &Schedule::startTimeChanged, [this] { startTimeChanged(); });
    startTimeChanged();
    m_ticker = platform().createThreadTicker(CheckDelayMsecs, [this] { check(); });
}

LaunchWatchdog::~LaunchWatchdog()
{
    QObject::disconnect(m_observation);
    m_ticker.reset();
}

void LaunchWatchdog::startTimeChanged()
{
    const std::optional<int> minuteOfDay = m_schedule.minuteOfDay();
    const std::lock_guard lock(m_mutex);
    m_startMinuteOfDay = minuteOfDay;
}

void LaunchWatchdog::guiTicked()
{
    const std::lock_guard lock(m_mutex);
    ++m_guiTicks;
}

bool LaunchWatchdog::claimLaunch()
{
    if (m_launchClaimed.exchange(true))
        return false;
    platform().endProcessAfter(EndDeadlineMsecs);
    return true;
}

void LaunchWatchdog::stop()
{
    const std::lock_guard lock(m_mutex);
    m_stopped = true;
}

void LaunchWatchdog::check()
{
    int startMinuteOfDay = 0;
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopped || !m_startMinuteOfDay)
            return;
        // Counted only once the GUI thread has ticked: its start-up is no missed tick.
        const bool missed = m_checkedOnce && m_guiTicks > 0 && m_guiTicks == m_ticksAtLastCheck;
        m_ticksAtLastCheck = m_guiTicks;
        m_checkedOnce = true;
        if (!missed)
            return;
        startMinuteOfDay = *m_startMinuteOfDay;
    }
    if (m_launchClaimed)
        return;
    // A start time that is no time of day never matches; the tick reports one that is no
    // whole number.
    const QTime clock = platform().currentTime();
    if (clock.hour() * 60 + clock.minute() != startMinuteOfDay)
        return;
    try {
        if (!m_launch())
            return;
    } catch (...) {
        writeErrorLine(QCoreApplication::applicationName() + QLatin1String(": ") + currentExceptionText());
        return;
    }
    writeErrorLine(QCoreApplication::applicationName()
        + QLatin1String(": the window missed the start minute's tick; the program was launched without it"));
    QMetaObject::invokeMethod(m_context, m_close, Qt::QueuedConnection);
}

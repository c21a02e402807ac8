// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "app/LaunchWatchdog.h"

#include "app/Tick.h"
#include "platform/Application.h"
#include "platform/Platform.h"
#include "platform/text/ErrorLine.h"
#include "platform/text/TimeFormat.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

LaunchWatchdog::LaunchWatchdog(QObject* context, std::function<bool()> launch, std::function<void()> close)
    : m_context(context)
    , m_launch(std::move(launch))
    , m_close(std::move(close))
{
    m_ticker = platform().createThreadTicker(CheckDelayMsecs, [this] { check(); });
}

LaunchWatchdog::~LaunchWatchdog()
{
    m_ticker.reset();
}

void LaunchWatchdog::setStartTime(const QString& alarmHour, const QString& alarmMinute)
{
    const std::lock_guard lock(m_mutex);
    m_alarmHour = alarmHour;
    m_alarmMinute = alarmMinute;
    m_startTimeKnown = true;
}

void LaunchWatchdog::guiTicked(const QString& alarmHour, const QString& alarmMinute)
{
    const std::lock_guard lock(m_mutex);
    m_alarmHour = alarmHour;
    m_alarmMinute = alarmMinute;
    m_startTimeKnown = true;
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
    QString alarmHour;
    QString alarmMinute;
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopped || !m_startTimeKnown)
            return;
        // Counted only once the GUI thread has ticked: its start-up is no missed tick.
        const bool missed = m_checkedOnce && m_guiTicks > 0 && m_guiTicks == m_ticksAtLastCheck;
        m_ticksAtLastCheck = m_guiTicks;
        m_checkedOnce = true;
        if (!missed)
            return;
        alarmHour = m_alarmHour;
        alarmMinute = m_alarmMinute;
    }
    if (m_launchClaimed)
        return;
    // The hour and the minute stand where the tick takes them, whatever the separator.
    const QString clockText = formatClockText(platform().currentTime(), QLatin1Char(':'));
    try {
        if (!startTimeReached(clockText.mid(0, 2), clockText.mid(3, 2), alarmHour, alarmMinute))
            return;
    } catch (...) {
        // A start time that is no whole number never matches; the tick reports it.
        return;
    }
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

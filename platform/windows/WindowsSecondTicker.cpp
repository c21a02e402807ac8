// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/windows/WindowsSecondTicker.h"

#include <cstdio>
#include <QWinEventNotifier>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

constexpr ULONGLONG TicksPerSecond = 10'000'000; // FILETIME counts 100 ns

HANDLE createTimer(DWORD flags)
{
    return CreateWaitableTimerExW(nullptr, nullptr, flags, TIMER_ALL_ACCESS);
}

}

WindowsSecondTicker::WindowsSecondTicker(QObject* parent)
    : SecondTicker(parent)
{
    m_timer = createTimer(CREATE_WAITABLE_TIMER_HIGH_RESOLUTION);
    m_highResolution = m_timer != nullptr;
    if (!m_timer)
        m_timer = createTimer(0);
    if (!m_timer) {
        std::fprintf(stderr, "solvane: cannot create the second timer (error %lu)\n", GetLastError());
        return;
    }
    m_notifier = new QWinEventNotifier(m_timer, this);
    m_notifier->setEnabled(false);
    connect(m_notifier, &QWinEventNotifier::activated, this, &WindowsSecondTicker::expired);
}

WindowsSecondTicker::~WindowsSecondTicker()
{
    delete m_notifier;
    if (m_timer) {
        CancelWaitableTimer(m_timer);
        CloseHandle(m_timer);
    }
}

void WindowsSecondTicker::start()
{
    m_active = true;
    if (!m_timer)
        return;
    m_notifier->setEnabled(true);
    arm();
}

void WindowsSecondTicker::stop()
{
    m_active = false;
    if (!m_timer)
        return;
    m_notifier->setEnabled(false);
    CancelWaitableTimer(m_timer);
}

// Due at the next whole second of the system time. A positive due time is absolute.
bool WindowsSecondTicker::arm()
{
    FILETIME now {};
    GetSystemTimePreciseAsFileTime(&now);
    const ULONGLONG ticks = (ULONGLONG(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    LARGE_INTEGER due {};
    due.QuadPart = LONGLONG((ticks / TicksPerSecond + 1) * TicksPerSecond);
    if (SetWaitableTimer(m_timer, &due, 0, nullptr, nullptr, FALSE))
        return true;
    // A system whose high-resolution timers take no absolute due time: a plain timer.
    if (m_highResolution) {
        HANDLE plain = createTimer(0);
        if (plain && SetWaitableTimer(plain, &due, 0, nullptr, nullptr, FALSE)) {
            delete m_notifier;
            CloseHandle(m_timer);
            m_timer = plain;
            m_highResolution = false;
            m_notifier = new QWinEventNotifier(m_timer, this);
            connect(m_notifier, &QWinEventNotifier::activated, this, &WindowsSecondTicker::expired);
            return true;
        }
        if (plain)
            CloseHandle(plain);
    }
    std::fprintf(stderr, "solvane: cannot set the second timer (error %lu)\n", GetLastError());
    return false;
}

void WindowsSecondTicker::expired()
{
    if (!m_active)
        return;
    // Armed before ticking: the tick may run a nested event loop (an error box), which
    // serves the next second's expiry. A late tick (a long-blocked handler, a resume)
    // still shows the current time; there is nothing to catch up.
    arm();
    Q_EMIT timeout();
}

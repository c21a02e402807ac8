// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "platform/WallClockAlarm.h"

#include <atomic>
#include <functional>
#include <thread>

// A thread asleep in poll() on a timerfd of CLOCK_REALTIME, armed at the absolute instant
// with TFD_TIMER_CANCEL_ON_SET: the kernel wakes it at that instant, and when the clock is
// set (by hand, by NTP stepping it, on resume), whatever instant it was set to. set() and
// clear() arm the timerfd directly from the calling thread; an eventfd carries a change of
// the time zone and the end.
class LinuxWallClockAlarm : public WallClockAlarm {
public:
    explicit LinuxWallClockAlarm(std::function<void(Wake)> onWake);
    ~LinuxWallClockAlarm() override;

    void set(qint64 msecsSinceEpoch) override;
    void clear() override;

    // Any thread: the time zone changed; the function is called with ClockChanged.
    void timeZoneChanged();

private:
    void run();
    void wakeThread();

    std::function<void(Wake)> m_onWake;
    int m_timerFd = -1;
    int m_eventFd = -1;
    std::atomic<bool> m_ending { false };
    std::thread m_thread;
};

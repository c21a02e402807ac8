// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "platform/WallClockAlarm.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <qt_windows.h>
#include <thread>

// A thread asleep on a waitable timer set to the absolute instant, which the system keeps
// on the wall clock when the clock is set, and on the messages of a hidden window of its
// own, the one way Windows tells of a change of the clock or the time zone: WM_TIMECHANGE,
// sent to every top-level window. An event carries the end.
class WindowsWallClockAlarm : public WallClockAlarm {
public:
    explicit WindowsWallClockAlarm(std::function<void(Wake)> onWake);
    ~WindowsWallClockAlarm() override;

    void set(qint64 msecsSinceEpoch) override;
    void clear() override;

    // The window class of the hidden window (tests send it WM_TIMECHANGE).
    static constexpr const wchar_t* WindowClass = L"SolvaneLaunchWatch";

private:
    void run();
    // Whether the instant set has come; the timer may have been set anew or cleared
    // since it was signalled, or fire a little ahead on the scheduler's grid.
    bool due();

    std::function<void(Wake)> m_onWake;
    HANDLE m_timer = nullptr;
    HANDLE m_end = nullptr;
    std::mutex m_mutex;
    // The instant set, in the timer's units (FILETIME); 0 when cleared.
    qint64 m_due = 0;
    std::atomic<bool> m_ending { false };
    std::thread m_thread;
};

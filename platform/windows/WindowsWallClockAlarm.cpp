// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/windows/WindowsWallClockAlarm.h"

#include "platform/text/ErrorLine.h"

#include <algorithm>
#include <QCoreApplication>

namespace {

// FILETIME counts 100 ns from 1601; the epoch is 11 644 473 600 s later.
constexpr qint64 TicksPerMsec = 10'000;
constexpr qint64 EpochTicks = 11'644'473'600'000LL * TicksPerMsec;

// The precise clock is read because the coarse one moves in steps and may lag behind the instant
// for which the timer has just fired, which due() would then take for too early. The high half is
// widened before the shift, or its bits would be lost.
qint64 systemTicks()
{
    FILETIME now {};
    GetSystemTimePreciseAsFileTime(&now);
    return qint64((ULONGLONG(now.dwHighDateTime) << 32) | now.dwLowDateTime);
}

void writeSystemError(const char* what)
{
    writeErrorLine(
        QStringLiteral("%1: %2 (error %3)")
            .arg(QCoreApplication::applicationName(), QLatin1String(what), QString::number(GetLastError())));
}

// Set by the window's procedure, read by its thread's loop: the one thread of the window.
thread_local bool clockChanged = false;

// Runs on the watch thread, inside the PeekMessage of run(). It only leaves a flag, so several
// changes met in one emptying of the queue give one wake.
LRESULT CALLBACK watchWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMECHANGE) {
        clockChanged = true;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}

// Both handles exist before the thread that waits on them starts. Without them no thread runs, and
// set() and clear() return at once.
WindowsWallClockAlarm::WindowsWallClockAlarm(std::function<void(Wake)> onWake)
    : m_onWake(std::move(onWake))
{
    m_timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    m_end = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!m_timer || !m_end) {
        writeSystemError("cannot start the launch watch");
        return;
    }
    m_thread = std::thread([this] { run(); });
}

WindowsWallClockAlarm::~WindowsWallClockAlarm()
{
    if (m_thread.joinable()) {
        m_ending = true;
        SetEvent(m_end);
        m_thread.join();
    }
    if (m_timer)
        CloseHandle(m_timer);
    if (m_end)
        CloseHandle(m_end);
}

// An example: 1 000 ms after the epoch is 10 000 000 + 116 444 736 000 000 000 = 116 444 736 010
// 000 000 ticks. A negative due time would mean a span from now, and 0 is kept for cleared, hence
// the floor of 1.
void WindowsWallClockAlarm::set(qint64 msecsSinceEpoch)
{
    if (!m_thread.joinable())
        return;
    const std::lock_guard lock(m_mutex);
    // An instant before 1601 has passed all the same; a positive due time is absolute.
    m_due = std::max<qint64>(msecsSinceEpoch * TicksPerMsec + EpochTicks, 1);
    LARGE_INTEGER at {};
    at.QuadPart = m_due;
    if (!SetWaitableTimer(m_timer, &at, 0, nullptr, nullptr, FALSE))
        writeSystemError("cannot set the launch watch's alarm");
}

void WindowsWallClockAlarm::clear()
{
    if (!m_thread.joinable())
        return;
    const std::lock_guard lock(m_mutex);
    // Cancelling does not take back a signal already given; the 0 makes due() drop such a wake.
    m_due = 0;
    CancelWaitableTimer(m_timer);
}

bool WindowsWallClockAlarm::due()
{
    const std::lock_guard lock(m_mutex);
    if (m_due == 0)
        return false;
    // Too early: the timer has spent its signal, so it is set again to the same instant.
    if (systemTicks() < m_due) {
        LARGE_INTEGER at {};
        at.QuadPart = m_due;
        SetWaitableTimer(m_timer, &at, 0, nullptr, nullptr, FALSE);
        return false;
    }
    m_due = 0;
    return true;
}

void WindowsWallClockAlarm::run()
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass {};
    windowClass.lpfnWndProc = watchWindowProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = WindowClass;
    // Registered once per process; a second alarm finds it there.
    RegisterClassW(&windowClass);
    // Top-level and never shown: a message-only window hears no broadcast.
    const HWND window = CreateWindowExW(
        WS_EX_TOOLWINDOW, WindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    if (!window)
        writeSystemError("the launch watch hears no change of the clock");
    // The wait reports the lowest signalled index, so the end goes before the alarm; index 2, one
    // past the handles, stands for messages.
    const HANDLE handles[] = { m_end, m_timer };
    for (;;) {
        const DWORD woken = MsgWaitForMultipleObjects(2, handles, FALSE, INFINITE, QS_ALLINPUT);
        if (m_ending)
            break;
        if (woken == WAIT_OBJECT_0 + 1) {
            // due() has let go of the mutex before the callback runs on this thread, so the
            // callback may call set() or clear().
            if (due())
                m_onWake(Wake::Due);
        } else if (woken == WAIT_OBJECT_0 + 2) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            // Sent messages (a broadcast) are delivered within PeekMessage.
            if (clockChanged) {
                clockChanged = false;
                m_onWake(Wake::ClockChanged);
            }
        } else if (woken == WAIT_FAILED) {
            // A failed wait would fail again at once, and the loop would spin.
            writeSystemError("the launch watch stopped");
            break;
        }
    }
    if (window)
        DestroyWindow(window);
}

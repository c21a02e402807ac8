// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "platform/WallClockAlarm.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <QList>
#include <thread>

// The tests' wall-clock alarm: a thread of its own, as the real one has, that calls the
// function when the test says so. It keeps the instant it is set to. fireIfDue() calls the
// function with Due only when that instant has come by the given clock, and clears it first,
// as the real timer is spent when it expires; changeClock() calls it with ClockChanged, as
// a clock set or a new time zone does. Both return once the call has returned, so a test can
// act as a blocked GUI thread (it does not return to the event loop) while the call runs.
class ManualWallClockAlarm : public WallClockAlarm {
public:
    ManualWallClockAlarm(
        std::function<void(Wake)> onWake, std::function<qint64()> clock, ManualWallClockAlarm** slot)
        : m_onWake(std::move(onWake))
        , m_clock(std::move(clock))
        , m_slot(slot)
        , m_thread([this] { run(); })
    {
        *m_slot = this;
    }

    ~ManualWallClockAlarm() override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_thread.join();
        if (*m_slot == this)
            *m_slot = nullptr;
    }

    void set(qint64 msecsSinceEpoch) override
    {
        const std::lock_guard lock(m_mutex);
        m_armedAt = msecsSinceEpoch;
        m_setTimes.append(msecsSinceEpoch);
    }

    void clear() override
    {
        const std::lock_guard lock(m_mutex);
        m_armedAt.reset();
    }

    // The instant it is set to, if any.
    std::optional<qint64> armedAt() const
    {
        const std::lock_guard lock(m_mutex);
        return m_armedAt;
    }

    // Every instant it was set to, in order.
    QList<qint64> setTimes() const
    {
        const std::lock_guard lock(m_mutex);
        return m_setTimes;
    }

    // Calls the function with Due on the alarm's thread when the instant set has come by the
    // clock; returns whether it did, once the call has returned.
    bool fireIfDue()
    {
        std::unique_lock lock(m_mutex);
        if (!m_armedAt || *m_armedAt > m_clock())
            return false;
        m_armedAt.reset();
        call(lock, Wake::Due);
        return true;
    }

    // Calls the function with ClockChanged on the alarm's thread; returns once it has returned.
    void changeClock()
    {
        std::unique_lock lock(m_mutex);
        call(lock, Wake::ClockChanged);
    }

private:
    void call(std::unique_lock<std::mutex>& lock, Wake reason)
    {
        m_pending.push_back(reason);
        const unsigned wanted = ++m_requested;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_done >= wanted; });
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [&] { return m_stopping || !m_pending.empty(); });
            if (m_stopping)
                return;
            const Wake reason = m_pending.front();
            m_pending.pop_front();
            lock.unlock();
            m_onWake(reason);
            lock.lock();
            ++m_done;
            m_changed.notify_all();
        }
    }

    std::function<void(Wake)> m_onWake;
    std::function<qint64()> m_clock;
    ManualWallClockAlarm** m_slot;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<qint64> m_armedAt;
    QList<qint64> m_setTimes;
    std::deque<Wake> m_pending;
    unsigned m_requested = 0;
    unsigned m_done = 0;
    bool m_stopping = false;
    std::thread m_thread;
};

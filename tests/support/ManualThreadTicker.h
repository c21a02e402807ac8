// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "platform/ThreadTicker.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// The tests' thread ticker: a thread of its own, as the real one has, that calls the
// function when told to. tick() returns once the call has returned, so a test can act as
// a blocked GUI thread (it does not return to the event loop) while the call runs.
class ManualThreadTicker : public ThreadTicker {
public:
    ManualThreadTicker(std::function<void()> onTick, ManualThreadTicker** slot)
        : m_onTick(std::move(onTick))
        , m_slot(slot)
        , m_thread([this] { run(); })
    {
        *m_slot = this;
    }

    ~ManualThreadTicker() override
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

    // One call on the ticker's thread; returns when it has returned.
    void tick()
    {
        std::unique_lock lock(m_mutex);
        const unsigned wanted = ++m_requested;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_done >= wanted; });
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [&] { return m_stopping || m_done < m_requested; });
            if (m_stopping)
                return;
            lock.unlock();
            m_onTick();
            lock.lock();
            ++m_done;
            m_changed.notify_all();
        }
    }

    std::function<void()> m_onTick;
    ManualThreadTicker** m_slot;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    unsigned m_requested = 0;
    unsigned m_done = 0;
    bool m_stopping = false;
    std::thread m_thread;
};

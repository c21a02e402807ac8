// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "platform/ThreadTicker.h"

#include <functional>
#include <thread>

// A thread that sleeps until the next whole second of CLOCK_REALTIME plus the delay, calls
// the function, and sleeps again. It sleeps in poll() on an eventfd with a relative
// timeout, reading the clock afresh at every wake, so a change of the clock is followed
// within a second; the eventfd ends it at once.
class LinuxThreadTicker : public ThreadTicker {
public:
    LinuxThreadTicker(int delayMsecs, std::function<void()> onTick);
    ~LinuxThreadTicker() override;

private:
    void run();

    int m_delayMsecs;
    std::function<void()> m_onTick;
    int m_stopFd = -1;
    std::thread m_thread;
};

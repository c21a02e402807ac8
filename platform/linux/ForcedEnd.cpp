// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/linux/ForcedEnd.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <sys/time.h>
#include <unistd.h>

namespace {

void endNow(int)
{
    // What standard error holds goes out first, unless the alarm came in the middle of a
    // write to it, whose lock would then never be given back.
    if (ftrylockfile(stderr) == 0) {
        std::fflush(stderr);
        funlockfile(stderr);
    }
    _exit(0);
}

}

void prepareForcedEnd()
{
    struct sigaction action { };
    action.sa_handler = endNow;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGALRM, &action, nullptr);
}

void endProcessAfterMsecs(int msecs)
{
    static std::atomic<bool> armed { false };
    if (armed.exchange(true))
        return;
    itimerval timer {};
    timer.it_value.tv_sec = msecs / 1000;
    timer.it_value.tv_usec = (msecs % 1000) * 1000;
    setitimer(ITIMER_REAL, &timer, nullptr);
}

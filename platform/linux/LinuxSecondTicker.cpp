// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/linux/LinuxSecondTicker.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

LinuxSecondTicker::LinuxSecondTicker(QObject* parent)
    : SecondTicker(parent)
{
    m_fd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd < 0) {
        std::fprintf(stderr, "solvane: cannot create the second timer: %s\n", std::strerror(errno));
        return;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    m_notifier->setEnabled(false);
    connect(m_notifier, &QSocketNotifier::activated, this, &LinuxSecondTicker::expired);
}

LinuxSecondTicker::~LinuxSecondTicker()
{
    delete m_notifier;
    if (m_fd >= 0)
        close(m_fd);
}

void LinuxSecondTicker::start()
{
    m_active = true;
    arm();
}

void LinuxSecondTicker::stop()
{
    m_active = false;
    if (m_fd < 0)
        return;
    m_notifier->setEnabled(false);
    const itimerspec off {};
    timerfd_settime(m_fd, 0, &off, nullptr);
}

// The first expiry at the next whole second, then every second on whole seconds.
void LinuxSecondTicker::arm()
{
    if (m_fd < 0)
        return;
    for (;;) {
        timespec now {};
        clock_gettime(CLOCK_REALTIME, &now);
        itimerspec next {};
        next.it_value.tv_sec = now.tv_sec + 1;
        next.it_interval.tv_sec = 1;
        if (timerfd_settime(m_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &next, nullptr) == 0)
            break;
        // The clock changed between reading it and arming: read it again.
        if (errno != ECANCELED) {
            std::fprintf(stderr, "solvane: cannot arm the second timer: %s\n", std::strerror(errno));
            return;
        }
    }
    m_notifier->setEnabled(true);
}

void LinuxSecondTicker::expired()
{
    // Read before ticking: the tick may run a nested event loop (an error box), and an
    // unread timer would keep the notifier ready there.
    std::uint64_t expirations = 0;
    const ssize_t n = read(m_fd, &expirations, sizeof expirations);
    if (n < 0 && errno == ECANCELED) {
        // The old expiry is a point of the old time: an hour away after the clock went
        // back an hour. Arm at the next second of the new time, which the tick then shows.
        arm();
        Q_EMIT clockChanged();
        return;
    }
    if (n != ssize_t(sizeof expirations) || !m_active)
        return;
    // Late by more than a second (a long-blocked handler, a suspend): one tick still
    // shows the current time, there is nothing to catch up.
    Q_EMIT timeout();
}

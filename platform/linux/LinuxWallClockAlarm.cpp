// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/linux/LinuxWallClockAlarm.h"

#include "platform/text/ErrorLine.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <pthread.h>
#include <QString>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

void writeSystemError(const char* what)
{
    writeErrorLine(QStringLiteral("solvane: %1: %2")
                       .arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno))));
}

}

LinuxWallClockAlarm::LinuxWallClockAlarm(std::function<void(Wake)> onWake)
    : m_onWake(std::move(onWake))
{
    m_timerFd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    m_eventFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_timerFd < 0 || m_eventFd < 0) {
        writeSystemError("cannot start the launch watch");
        if (m_timerFd >= 0)
            close(m_timerFd);
        if (m_eventFd >= 0)
            close(m_eventFd);
        m_timerFd = m_eventFd = -1;
        return;
    }
    m_thread = std::thread([this] { run(); });
}

LinuxWallClockAlarm::~LinuxWallClockAlarm()
{
    if (m_timerFd < 0)
        return;
    m_ending = true;
    wakeThread();
    m_thread.join();
    close(m_timerFd);
    close(m_eventFd);
}

void LinuxWallClockAlarm::set(qint64 msecsSinceEpoch)
{
    if (m_timerFd < 0)
        return;
    // A zero instant would disarm the timer; one at the epoch has passed all the same.
    const qint64 msecs = std::max<qint64>(msecsSinceEpoch, 1);
    itimerspec at {};
    at.it_value.tv_sec = time_t(msecs / 1000);
    at.it_value.tv_nsec = long(msecs % 1000) * 1000000L;
    if (timerfd_settime(m_timerFd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &at, nullptr) == 0)
        return;
    // The clock was set since the last read: the timer is armed all the same, but the
    // thread would not hear of the change, and the instant may have been chosen by the
    // old time.
    if (errno == ECANCELED) {
        wakeThread();
        return;
    }
    writeSystemError("cannot set the launch watch's alarm");
}

void LinuxWallClockAlarm::clear()
{
    if (m_timerFd < 0)
        return;
    const itimerspec off {};
    timerfd_settime(m_timerFd, 0, &off, nullptr);
}

void LinuxWallClockAlarm::timeZoneChanged()
{
    if (m_eventFd >= 0)
        wakeThread();
}

void LinuxWallClockAlarm::wakeThread()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_eventFd, &one, sizeof one);
}

void LinuxWallClockAlarm::run()
{
    pthread_setname_np(pthread_self(), "launch watch");
    for (;;) {
        pollfd fds[] = { { m_timerFd, POLLIN, 0 }, { m_eventFd, POLLIN, 0 } };
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            writeSystemError("the launch watch stopped");
            return;
        }
        std::uint64_t count = 0;
        if (fds[1].revents & POLLIN) {
            [[maybe_unused]] const ssize_t n = read(m_eventFd, &count, sizeof count);
            if (m_ending)
                return;
            m_onWake(Wake::ClockChanged);
        }
        if (fds[0].revents & POLLIN) {
            const ssize_t n = read(m_timerFd, &count, sizeof count);
            if (n == ssize_t(sizeof count))
                m_onWake(Wake::Due);
            else if (n < 0 && errno == ECANCELED)
                m_onWake(Wake::ClockChanged);
            // EAGAIN: set again or cleared after it expired; nothing is due.
        }
    }
}

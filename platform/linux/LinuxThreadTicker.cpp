// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/linux/LinuxThreadTicker.h"

#include "platform/text/ErrorLine.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <QString>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// Milliseconds until the next whole second plus the delay; never less than a fifth of a
// second, so that a wake a little early does not call twice for one second.
int msecsUntilNext(int delayMsecs)
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    const int intoSecond = int(now.tv_nsec / 1000000);
    int wait = (1000 - intoSecond + delayMsecs) % 1000;
    if (wait < 200)
        wait += 1000;
    return wait;
}

}

LinuxThreadTicker::LinuxThreadTicker(int delayMsecs, std::function<void()> onTick)
    : m_delayMsecs(delayMsecs)
    , m_onTick(std::move(onTick))
{
    m_stopFd = eventfd(0, EFD_CLOEXEC);
    if (m_stopFd < 0) {
        writeErrorLine(QStringLiteral("solvane: cannot start the launch watch: %1")
                           .arg(QString::fromLocal8Bit(std::strerror(errno))));
        return;
    }
    m_thread = std::thread([this] { run(); });
}

LinuxThreadTicker::~LinuxThreadTicker()
{
    if (m_stopFd < 0)
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_stopFd, &one, sizeof one);
    m_thread.join();
    close(m_stopFd);
}

void LinuxThreadTicker::run()
{
    for (;;) {
        pollfd stop { m_stopFd, POLLIN, 0 };
        const int ready = poll(&stop, 1, msecsUntilNext(m_delayMsecs));
        if (ready > 0)
            return;
        if (ready < 0 && errno != EINTR)
            return;
        if (ready == 0)
            m_onTick();
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/linux/PathProbe.h"

#include <cerrno>
#include <ctime>
#include <poll.h>
#include <QFile>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

long long monotonicMsecs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

}

bool pathsAnswer(const QStringList& paths, int msecs)
{
    std::vector<QByteArray> encoded;
    for (const QString& path : paths)
        encoded.push_back(QFile::encodeName(path));
    std::vector<const char*> names;
    for (const QByteArray& name : encoded)
        names.push_back(name.constData());

    const pid_t child = fork();
    if (child < 0)
        return true;
    if (child == 0) {
        // Only system calls, which the child of a threaded process may make. It closes
        // Solvane's files first: a child left waiting must not hold its locks.
        close_range(3, ~0U, 0);
        struct stat info { };
        for (const char* name : names)
            ::stat(name, &info);
        _exit(0);
    }
    const int fd = int(syscall(SYS_pidfd_open, child, 0));
    bool answered = false;
    if (fd >= 0) {
        const long long deadline = monotonicMsecs() + msecs;
        for (;;) {
            pollfd exited { fd, POLLIN, 0 };
            const long long left = deadline - monotonicMsecs();
            const int ready = poll(&exited, 1, int(left > 0 ? left : 0));
            if (ready < 0 && errno == EINTR)
                continue;
            answered = ready > 0;
            break;
        }
        close(fd);
    }
    if (answered) {
        waitpid(child, nullptr, 0);
        return true;
    }
    kill(child, SIGKILL);
    // Reaped if it has ended meanwhile; otherwise it ends when the file system answers.
    return waitpid(child, nullptr, WNOHANG) == child;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

// Stands in for a launched program: appends what it was started with to the file
// named by SOLVANE_RECORDER_OUT, so tests can check the exact argument vector, the
// working directory, standard input, a forced Qt platform and the detachment, and the
// variables of its environment that SOLVANE_RECORDER_ENV names (separated by commas).
#include <QByteArray>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

// The argument as a JSON string, so blanks, quotes and empty arguments show.
QByteArray quoted(const char* argument)
{
    const QByteArray array
        = QJsonDocument(QJsonArray { QString::fromLocal8Bit(argument) }).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QByteArray standardInput()
{
    char target[PATH_MAX];
    const ssize_t length = readlink("/proc/self/fd/0", target, sizeof target);
    if (length < 0)
        return "closed";
    return QByteArray(target, int(length));
}

// One write per record, so a reader never sees half of it.
bool append(const QByteArray& outPath, const QByteArray& text)
{
    const int fd = open(outPath.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = write(fd, text.constData(), size_t(text.size())) == ssize_t(text.size());
    return close(fd) == 0 && written;
}

}

int main(int argc, char** argv)
{
    const QByteArray outPath = qgetenv("SOLVANE_RECORDER_OUT");
    if (outPath.isEmpty()) {
        std::fprintf(stderr, "launchrecorder: SOLVANE_RECORDER_OUT is not set\n");
        return 2;
    }

    QByteArray record = "argv0:" + quoted(argv[0]) + '\n';
    for (int i = 1; i < argc; ++i)
        record += "arg:" + quoted(argv[i]) + '\n';
    record += "cwd:" + QDir::currentPath().toLocal8Bit() + '\n';
    record += "stdin:" + standardInput() + '\n';
    // The platform Solvane ran on must not be forced onto the program it starts.
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        record += "qpa:" + qgetenv("QT_QPA_PLATFORM") + '\n';
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        record += "bus:" + qgetenv("DBUS_SESSION_BUS_ADDRESS") + '\n';
    if (qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        record += "mitshm:" + qgetenv("QT_XCB_NO_MITSHM") + '\n';
    for (const QByteArray& name : qgetenv("SOLVANE_RECORDER_ENV").split(','))
        if (!name.isEmpty() && qEnvironmentVariableIsSet(name.constData()))
            record += "env:" + name + '=' + quoted(qgetenv(name.constData()).constData()) + '\n';
    // Solvane ignores SIGPIPE for itself; the program it starts must have the default.
    struct sigaction pipeAction { };
    if (sigaction(SIGPIPE, nullptr, &pipeAction) == 0 && pipeAction.sa_handler == SIG_IGN)
        record += "sigpipe:ignored\n";
    if (!append(outPath, record))
        return 1;

    bool valid = false;
    const int linger = qEnvironmentVariableIntValue("SOLVANE_RECORDER_LINGER_MS", &valid);
    if (valid && linger > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(qMin(linger, 600000)));

    const QByteArray facts = "pid:" + QByteArray::number(getpid()) + "\nppid:" + QByteArray::number(getppid())
        + "\nsid:" + QByteArray::number(getsid(0)) + "\nalive\n";
    return append(outPath, facts) ? 0 : 1;
}

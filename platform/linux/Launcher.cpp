// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/linux/Launcher.h"

#include "platform/Application.h"
#include "platform/linux/DesktopNotifications.h"
#include "platform/linux/LauncherMessages.h"
#include "platform/linux/SessionBus.h"
#include "platform/linux/ShellOpen.h"
#include "platform/text/ErrorLine.h"
#include "platform/text/Translations.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = send(fd, bytes.constData() + written, size_t(bytes.size() - written), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

LauncherMessage message(LauncherMessage::Kind kind, quint32 id)
{
    LauncherMessage message;
    message.kind = kind;
    message.id = id;
    return message;
}

// ---- The launcher

// The programs it started end as its children: reaped at once, so none stays a zombie
// while the launcher waits for its next request.
void reapChildren(int)
{
    const int saved = errno;
    while (waitpid(-1, nullptr, WNOHANG) > 0) { }
    errno = saved;
}

// A failure the launcher has answered, until Solvane has taken it.
struct Failure {
    QString file;
    QString parameters;
    QString summary;
    QString text;
};

// The notification of a failure that Solvane did not wait for: the program line and the
// reason below the summary, as Solvane's own notification of a failed launch has them.
void notifyFailure(const Failure& failure)
{
    static int argc = 1;
    static char name[] = "solvane-launch";
    static char* argv[] = { name, nullptr };
    if (!QCoreApplication::instance()) {
        // Where there is no session bus, none is started for the launcher either.
        preventSessionBusAutolaunch();
        new QCoreApplication(argc, argv);
        // Told in the user's language, as Solvane tells its own: the environment is the one
        // of Solvane's last request.
        installTranslations(messageLanguages());
    }
    QString programLine = failure.file;
    if (failure.parameters != QLatin1String("\"\""))
        programLine += QLatin1Char(' ') + failure.parameters;
    Notification notification;
    notification.summary = failure.summary;
    notification.body = programLine + QLatin1Char('\n') + shownOpenFailure(failure.text);
    notification.resident = true;
    sendNotification(notification);
}

// The environment that Solvane has at the request, for the PATH search and the program.
void useEnvironment(const QByteArrayList& environment)
{
    // putenv() keeps the strings themselves: they stay until the next request.
    static QByteArrayList kept;
    clearenv();
    kept = environment;
    for (QByteArray& variable : kept)
        if (variable.contains('='))
            putenv(variable.data());
}

// The launcher's first request would run code that this process has not run yet and
// write to memory that it still shares with Solvane since the fork: each page fault on the
// way, some tens of them, delays the launch. One request's decoding, environment, program
// line and answer, done here with nothing opened, have them in place before the minute.
void prepareForRequests()
{
    LauncherMessage sample = message(LauncherMessage::Kind::Request, 0);
    sample.file = QDir::rootPath();
    sample.parameters = QStringLiteral("\"a b\" c");
    sample.directory = QDir::rootPath();
    sample.environment = launchEnvironment();
    sample.failureSummary = sample.file;
    QByteArray bytes = encodeLauncherMessage(sample);
    bool broken = false;
    const std::optional<LauncherMessage> decoded = takeLauncherMessage(&bytes, &broken);
    if (!decoded)
        return;
    useEnvironment(decoded->environment);
    const QFileInfo root(QDir::cleanPath(decoded->directory));
    if (root.isDir() && root.isExecutable())
        splitCommandLine(decoded->parameters);
    LauncherMessage answer = message(LauncherMessage::Kind::Answer, decoded->id);
    answer.failure = decoded->file;
    encodeLauncherMessage(answer);
}

[[noreturn]] void serve(int socket)
{
    prctl(PR_SET_NAME, "solvane-launch");
    // Its lines on standard error carry Solvane's name, as Solvane's own do.
    QCoreApplication::setApplicationName(QString::fromLatin1(ApplicationTitle));
    struct sigaction reap { };
    reap.sa_handler = reapChildren;
    sigemptyset(&reap.sa_mask);
    reap.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigaction(SIGCHLD, &reap, nullptr);
    prepareForRequests();

    QHash<quint32, Failure> untaken;
    QByteArray received;
    for (;;) {
        bool broken = false;
        const std::optional<LauncherMessage> next = takeLauncherMessage(&received, &broken);
        if (!next && !broken) {
            char chunk[65536];
            const ssize_t n = read(socket, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n > 0) {
                received.append(chunk, n);
                continue;
            }
        }
        if (!next) {
            // Solvane has ended: a failure it had not taken is told here.
            for (const Failure& failure : std::as_const(untaken))
                notifyFailure(failure);
            _exit(0);
        }
        switch (next->kind) {
        case LauncherMessage::Kind::Request: {
            useEnvironment(next->environment);
            LauncherMessage answer = message(LauncherMessage::Kind::Answer, next->id);
            if (!shellOpen(next->file, next->parameters, next->directory, &answer.failure))
                untaken.insert(
                    next->id, { next->file, next->parameters, next->failureSummary, answer.failure });
            writeAll(socket, encodeLauncherMessage(answer));
            break;
        }
        case LauncherMessage::Kind::Taken:
            untaken.remove(next->id);
            break;
        case LauncherMessage::Kind::Abandoned:
            if (const auto failure = untaken.constFind(next->id); failure != untaken.cend()) {
                notifyFailure(*failure);
                untaken.erase(failure);
            }
            break;
        case LauncherMessage::Kind::Answer:
            break;
        }
    }
}

// ---- Solvane's side

int launcherSocket = -1;
pid_t launcherPid = 0;
// One exchange at a time; the application's thread may start a second one while it waits
// for the first in its event loop.
std::recursive_mutex exchange;
quint32 lastRequest = 0;
QByteArray received;
// The requests waited for, and the answers read for them.
QSet<quint32> waiting;
QHash<quint32, QString> answers;
bool waitingInEventLoop = false;

QString programName()
{
    return QCoreApplication::applicationName();
}

void launcherGone()
{
    if (launcherSocket < 0)
        return;
    close(launcherSocket);
    launcherSocket = -1;
    waitpid(launcherPid, nullptr, WNOHANG);
}

// Takes in what the launcher has sent, without waiting; false once it has ended.
bool readAnswers()
{
    bool ended = false;
    for (;;) {
        char chunk[4096];
        const ssize_t n = recv(launcherSocket, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
            received.append(chunk, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }
    for (;;) {
        bool broken = false;
        const std::optional<LauncherMessage> answer = takeLauncherMessage(&received, &broken);
        if (broken)
            return false;
        if (!answer)
            return !ended;
        // An answer that was no longer waited for has been told by the launcher.
        if (answer->kind == LauncherMessage::Kind::Answer && waiting.contains(answer->id))
            answers.insert(answer->id, answer->failure);
    }
}

// Waits until the launcher has sent something or the deadline has passed. On the
// application's thread its event loop goes on meanwhile (the clock ticks and is drawn);
// user input waits until after.
void waitForLauncher(const QDeadlineTimer& deadline)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread() && !waitingInEventLoop) {
        waitingInEventLoop = true;
        bool woken = false;
        QEventLoop loop;
        QSocketNotifier notifier(launcherSocket, QSocketNotifier::Read);
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        const auto wake = [&] {
            woken = true;
            loop.quit();
        };
        QObject::connect(&notifier, &QSocketNotifier::activated, &loop, wake);
        QObject::connect(&timer, &QTimer::timeout, &loop, wake);
        timer.start(int(deadline.remainingTime()));
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        waitingInEventLoop = false;
        // A loop that the application's end has left at once waits no more.
        if (woken)
            return;
    }
    pollfd readable { launcherSocket, POLLIN, 0 };
    poll(&readable, 1, int(deadline.remainingTime()));
}

}

void startLauncher()
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    const pid_t child = fork();
    if (child < 0) {
        close(ends[0]);
        close(ends[1]);
        return;
    }
    if (child == 0) {
        close(ends[0]);
        serve(ends[1]);
    }
    close(ends[1]);
    launcherSocket = ends[0];
    launcherPid = child;
}

QString openThroughLauncher(const QString& file, const QString& parameters, const QString& directory)
{
    const std::lock_guard lock(exchange);
    LauncherMessage request = message(LauncherMessage::Kind::Request, ++lastRequest);
    request.file = file;
    request.parameters = parameters;
    request.directory = directory;
    request.environment = launchEnvironment();
    request.failureSummary
        = QCoreApplication::translate("LaunchFailure", "Solvane could not start the program");
    if (launcherSocket < 0 || !writeAll(launcherSocket, encodeLauncherMessage(request))) {
        launcherGone();
        writeErrorLine(QStringLiteral("%1: its launcher is not running; \"%2\" is opened by %1 itself")
                           .arg(programName(), file));
        QString failure;
        shellOpen(file, parameters, directory, &failure);
        return failure;
    }

    const quint32 id = request.id;
    waiting.insert(id);
    const QDeadlineTimer deadline(LauncherAnswerMsecs, Qt::PreciseTimer);
    bool running = true;
    while (running && !answers.contains(id) && !deadline.hasExpired()) {
        waitForLauncher(deadline);
        running = readAnswers();
    }
    waiting.remove(id);
    if (answers.contains(id)) {
        const QString failure = answers.take(id);
        // Told here; the launcher need not.
        if (!failure.isEmpty())
            writeAll(launcherSocket, encodeLauncherMessage(message(LauncherMessage::Kind::Taken, id)));
        return failure;
    }
    if (!running) {
        launcherGone();
        return reportOpenFailure(file, launcherEndedReason());
    }
    writeAll(launcherSocket, encodeLauncherMessage(message(LauncherMessage::Kind::Abandoned, id)));
    const QString opened = directory.isEmpty() ? QStringLiteral("\"%1\"").arg(file)
                                               : QStringLiteral("\"%1\" in \"%2\"").arg(file, directory);
    writeErrorLine(
        QStringLiteral("%1: %2: its file system does not answer yet; the program starts once it does")
            .arg(programName(), opened));
    return QString();
}

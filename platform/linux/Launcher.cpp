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
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <QCoreApplication>
#include <QDateTime>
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
#include <sys/timerfd.h>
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

// An open prepared for its minute, until it is opened or dropped.
struct Armed {
    quint32 id = 0;
    qint64 at = 0;
    QString file;
    QString parameters;
    QString failureSummary;
    std::unique_ptr<PreparedOpen> open;
};

qint64 wallClockMsecs()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Sets the timer to the instant, in milliseconds of the wall clock; off for none. A change
// of the clock cancels it (its read then fails with ECANCELED).
void setTimer(int timer, std::optional<qint64> at)
{
    itimerspec when {};
    if (at) {
        when.it_value.tv_sec = time_t(*at / 1000);
        when.it_value.tv_nsec = long(*at % 1000) * 1000000;
        if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0)
            when.it_value.tv_nsec = 1;
    }
    timerfd_settime(timer, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &when, nullptr);
}

class Server {
public:
    explicit Server(int socket)
        : m_socket(socket)
        , m_timer(timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK))
    {
    }

    [[noreturn]] void run()
    {
        for (;;) {
            bool broken = false;
            const std::optional<LauncherMessage> next = takeLauncherMessage(&m_received, &broken);
            if (next) {
                handle(*next);
                continue;
            }
            if (broken || !waitForInput())
                end();
        }
    }

private:
    // Waits for bytes from Solvane or the timer, opening the armed file when its instant
    // has come; false once Solvane has ended.
    bool waitForInput()
    {
        for (;;) {
            pollfd ready[2] = { { m_socket, POLLIN, 0 }, { m_timer, POLLIN, 0 } };
            const int count = poll(ready, m_armed && m_timer >= 0 ? 2 : 1, -1);
            if (count < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            // Solvane's word first: a Cancel that came with the instant still holds.
            if (ready[0].revents != 0) {
                char chunk[65536];
                const ssize_t n = read(m_socket, chunk, sizeof chunk);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    return false;
                m_received.append(chunk, n);
                return true;
            }
            if (ready[1].revents != 0)
                timerExpired();
        }
    }

    void timerExpired()
    {
        std::uint64_t expirations = 0;
        const ssize_t n = read(m_timer, &expirations, sizeof expirations);
        if (n < 0 && errno == EAGAIN)
            return;
        // The clock was set, or the instant lies behind by more than its minute (a
        // suspend over it): Solvane decides, as if nothing had been prepared.
        const qint64 now = wallClockMsecs();
        if (n != ssize_t(sizeof expirations) || !m_armed || now < m_armed->at || now >= m_armed->at + 60000) {
            disarm();
            return;
        }
        openArmed();
    }

    void handle(const LauncherMessage& message)
    {
        switch (message.kind) {
        case LauncherMessage::Kind::Prepare:
            disarm();
            useEnvironment(message.environment);
            m_armed = std::make_unique<Armed>();
            m_armed->id = message.id;
            m_armed->at = message.at;
            m_armed->file = message.file;
            m_armed->parameters = message.parameters;
            m_armed->failureSummary = message.failureSummary;
            m_armed->open
                = std::make_unique<PreparedOpen>(message.file, message.parameters, message.directory);
            if (m_timer >= 0)
                setTimer(m_timer, message.at);
            break;
        case LauncherMessage::Kind::Request: {
            if (message.id == m_armedOpened)
                break;
            if (m_armed && m_armed->id == message.id) {
                openArmed();
                break;
            }
            useEnvironment(message.environment);
            PreparedOpen open(message.file, message.parameters, message.directory);
            answer(message.id, open, message.file, message.parameters, message.failureSummary);
            break;
        }
        case LauncherMessage::Kind::Taken:
            m_untaken.remove(message.id);
            break;
        case LauncherMessage::Kind::Cancel:
            if (m_armed && m_armed->id == message.id) {
                disarm();
                break;
            }
            [[fallthrough]];
        case LauncherMessage::Kind::Abandoned:
            if (const auto failure = m_untaken.constFind(message.id); failure != m_untaken.cend()) {
                notifyFailure(*failure);
                m_untaken.erase(failure);
            }
            break;
        case LauncherMessage::Kind::Answer:
            break;
        }
    }

    void openArmed()
    {
        const std::unique_ptr<Armed> armed = std::move(m_armed);
        if (m_timer >= 0)
            setTimer(m_timer, std::nullopt);
        m_armedOpened = armed->id;
        answer(armed->id, *armed->open, armed->file, armed->parameters, armed->failureSummary);
    }

    void disarm()
    {
        m_armed.reset();
        if (m_timer >= 0)
            setTimer(m_timer, std::nullopt);
    }

    void answer(quint32 id, PreparedOpen& open, const QString& file, const QString& parameters,
        const QString& failureSummary)
    {
        LauncherMessage answer = message(LauncherMessage::Kind::Answer, id);
        if (!open.run(&answer.failure))
            m_untaken.insert(id, { file, parameters, failureSummary, answer.failure });
        writeAll(m_socket, encodeLauncherMessage(answer));
    }

    // Solvane has ended: a failure it had not taken is told here; an armed open is dropped.
    [[noreturn]] void end()
    {
        for (const Failure& failure : std::as_const(m_untaken))
            notifyFailure(failure);
        _exit(0);
    }

    int m_socket;
    int m_timer;
    QByteArray m_received;
    std::unique_ptr<Armed> m_armed;
    // The armed open opened last: a Request for it that comes after is answered already.
    quint32 m_armedOpened = 0;
    QHash<quint32, Failure> m_untaken;
};

[[noreturn]] void serve(int socket)
{
    prctl(PR_SET_NAME, "solvane-launch");
    // Its timer wakes it at the start minute's first instant, not up to 50 µs later.
    prctl(PR_SET_TIMERSLACK, 1);
    // Its lines on standard error carry Solvane's name, as Solvane's own do.
    QCoreApplication::setApplicationName(QString::fromLatin1(ApplicationTitle));
    struct sigaction reap { };
    reap.sa_handler = reapChildren;
    sigemptyset(&reap.sa_mask);
    reap.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigaction(SIGCHLD, &reap, nullptr);
    prepareForRequests();
    Server(socket).run();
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

// The open prepared in the launcher for its minute, as Solvane asked for it.
struct Prepared {
    quint32 id = 0;
    qint64 at = 0;
    QString file;
    QString parameters;
    QString directory;
};
std::optional<Prepared> prepared;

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

LauncherMessage openRequest(LauncherMessage::Kind kind, quint32 id, const QString& file,
    const QString& parameters, const QString& directory)
{
    LauncherMessage request = message(kind, id);
    request.file = file;
    request.parameters = parameters;
    request.directory = directory;
    request.environment = launchEnvironment();
    request.failureSummary
        = QCoreApplication::translate("LaunchFailure", "Solvane could not start the program");
    return request;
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

void prepareThroughLauncher(
    const QString& file, const QString& parameters, const QString& directory, qint64 at)
{
    const std::lock_guard lock(exchange);
    cancelPreparedOpen();
    if (launcherSocket < 0)
        return;
    LauncherMessage request
        = openRequest(LauncherMessage::Kind::Prepare, ++lastRequest, file, parameters, directory);
    request.at = at;
    // A launcher that is gone is found and told at the launch.
    if (!writeAll(launcherSocket, encodeLauncherMessage(request)))
        return;
    prepared = Prepared { request.id, at, file, parameters, directory };
    // Its answer may come before the launch asks for it.
    waiting.insert(request.id);
}

void cancelPreparedOpen()
{
    const std::lock_guard lock(exchange);
    if (!prepared)
        return;
    waiting.remove(prepared->id);
    answers.remove(prepared->id);
    if (launcherSocket >= 0)
        writeAll(launcherSocket, encodeLauncherMessage(message(LauncherMessage::Kind::Cancel, prepared->id)));
    prepared.reset();
}

QString openThroughLauncher(const QString& file, const QString& parameters, const QString& directory)
{
    const std::lock_guard lock(exchange);
    // The open prepared for this minute is this one: the launcher may have opened it already,
    // and answers it once either way.
    quint32 id = 0;
    if (prepared) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (prepared->file == file && prepared->parameters == parameters && prepared->directory == directory
            && now >= prepared->at && now < prepared->at + 60000) {
            id = prepared->id;
            prepared.reset();
        } else {
            cancelPreparedOpen();
        }
    }
    const LauncherMessage request = openRequest(
        LauncherMessage::Kind::Request, id != 0 ? id : ++lastRequest, file, parameters, directory);
    if (launcherSocket < 0 || !writeAll(launcherSocket, encodeLauncherMessage(request))) {
        launcherGone();
        writeErrorLine(QStringLiteral("%1: its launcher is not running; \"%2\" is opened by %1 itself")
                           .arg(programName(), file));
        QString failure;
        shellOpen(file, parameters, directory, &failure);
        return failure;
    }

    id = request.id;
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

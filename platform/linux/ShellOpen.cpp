// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/linux/ShellOpen.h"

#include "platform/linux/SessionBus.h"
#include "platform/text/ErrorLine.h"

#include <cstring>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

QString programName()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("solvane") : name;
}

// Ends a started program's life as our child: it is reaped as soon as it exits, so a
// program that ends while Solvane runs on leaves no zombie behind.
void reapWhenDone(pid_t pid)
{
    QCoreApplication* app = QCoreApplication::instance();
    // The notifier lives on the application's thread. A launch from another thread (the
    // launch watch, with the GUI thread blocked) is followed by the end of Solvane, which
    // leaves the program to init; the launcher, which has no application, reaps its
    // children on SIGCHLD.
    if (!app || QThread::currentThread() != app->thread())
        return;
    const int fd = int(syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0)
        return;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, fd, pid] {
        waitpid(pid, nullptr, WNOHANG);
        notifier->setEnabled(false);
        notifier->deleteLater();
        close(fd);
    });
}

// The argument vector and the environment of a started program, kept as bytes.
struct ProgramLine {
    ProgramLine(const QString& program, const QStringList& arguments, const QString& directory)
        : workingDirectory(QFile::encodeName(directory))
    {
        encoded.append(QFile::encodeName(program));
        for (const QString& argument : arguments)
            encoded.append(argument.toLocal8Bit());
        for (QByteArray& argument : encoded)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        for (QByteArray& variable : variables)
            environment.push_back(variable.data());
        environment.push_back(nullptr);
    }

    QByteArrayList encoded;
    QByteArrayList variables = launchEnvironment();
    std::vector<char*> argv;
    std::vector<char*> environment;
    QByteArray workingDirectory;
};

// Starts the program detached: its own session, standard input from /dev/null, so it
// outlives Solvane and never reads Solvane's terminal; signals unblocked and SIGPIPE
// at its default. One posix_spawn (glibc clones with CLONE_VFORK) does it all, and
// reports a failed exec or chdir as its result (0 when started). An empty directory
// keeps Solvane's own.
int spawnDetached(const ProgramLine& line, pid_t* started)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!line.workingDirectory.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, line.workingDirectory.constData());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigaddset(&signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const int result = posix_spawn(
        started, line.argv[0], &actions, &attributes, line.argv.data(), line.environment.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

// The C library's text of an error number in English, as standard error has it:
// strerror() speaks the user's language once the locale is set.
QString englishSystemError(int error)
{
    if (const char* description = strerrordesc_np(error))
        return QString::fromLatin1(description);
    return QStringLiteral("error %1").arg(error);
}

// The C library's English text of an error number read back into the user's language.
QString shownSystemError(const QString& english)
{
    for (int error = 1; error < 256; ++error)
        if (const char* description = strerrordesc_np(error);
            description && english == QLatin1String(description))
            return QString::fromLocal8Bit(std::strerror(error));
    return english;
}

// The failures' texts: standard error has them in English, the desktop's notification in
// the user's language (shownOpenFailure()).
const char* const CannotOpen = QT_TRANSLATE_NOOP("ShellOpen", "cannot open \"%1\": %2");
const char* const NoOpener = QT_TRANSLATE_NOOP("ShellOpen", "xdg-open not found in PATH");
const char* const OpenerNotStarted = QT_TRANSLATE_NOOP("ShellOpen", "cannot start xdg-open: %1");
const char* const NoFileGiven = QT_TRANSLATE_NOOP("ShellOpen", "no file given");
const char* const NoWorkingDirectory = QT_TRANSLATE_NOOP("ShellOpen", "no such working directory \"%1\"");
const char* const NoSuchFile = QT_TRANSLATE_NOOP("ShellOpen", "no such file");
const char* const NotStarted = QT_TRANSLATE_NOOP("ShellOpen", "cannot start: %1");
const char* const LauncherEnded = QT_TRANSLATE_NOOP("ShellOpen", "the launcher ended before it answered");

// Finds the file a path text names: an absolute path as it is; a relative one in
// the working directory, or as given when there is none; a bare name also as given
// and then in PATH, as the shell looks up a command.
QString resolvePath(const QString& file, const QString& directory)
{
    if (QDir::isAbsolutePath(file))
        return QFileInfo::exists(file) ? QDir::cleanPath(file) : QString();

    if (!directory.isEmpty()) {
        const QFileInfo inDirectory(QDir(directory), file);
        if (inDirectory.exists())
            return QDir::cleanPath(inDirectory.absoluteFilePath());
    }
    const bool bareName = !file.contains(u'/');
    if (directory.isEmpty() || bareName) {
        const QFileInfo asGiven(file);
        if (asGiven.exists())
            return QDir::cleanPath(asGiven.absoluteFilePath());
    }
    if (bareName)
        return QStandardPaths::findExecutable(file);
    return QString();
}

}

QStringList splitCommandLine(QStringView parameters)
{
    QStringList arguments;
    const qsizetype length = parameters.size();
    qsizetype i = 0;
    for (;;) {
        while (i < length && isBlank(parameters[i]))
            ++i;
        if (i >= length)
            break;

        // One argument runs to the first blank outside quotes. Two double quotes
        // inside quotes give one literal quote and quoting goes on, as in the
        // current Microsoft C runtime (older ones ended quoting there).
        QString argument;
        bool quoted = false;
        while (i < length) {
            qsizetype backslashes = 0;
            while (i < length && parameters[i] == u'\\') {
                ++backslashes;
                ++i;
            }
            if (i < length && parameters[i] == u'"') {
                argument += QString(backslashes / 2, u'\\');
                if (backslashes % 2 == 1) {
                    argument += u'"';
                } else if (quoted && i + 1 < length && parameters[i + 1] == u'"') {
                    argument += u'"';
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
                continue;
            }
            argument += QString(backslashes, u'\\');
            if (i >= length || (!quoted && isBlank(parameters[i])))
                break;
            argument += parameters[i];
            ++i;
        }
        arguments.append(argument);
    }
    return arguments;
}

bool hasUrlScheme(QStringView text)
{
    if (text.isEmpty() || !isAsciiLetter(text.front()))
        return false;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u':')
            return i >= 2;
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != u'+' && c != u'-' && c != u'.')
            return false;
    }
    return false;
}

// What a prepared open starts: the program line, and how a failed spawn of it is told
// (its %1 is the system's reason).
struct PreparedOpen::Start {
    Start(
        const QString& program, const QStringList& arguments, const QString& directory, QString spawnFailure)
        : line(program, arguments, directory)
        , spawnFailure(std::move(spawnFailure))
    {
    }
    ProgramLine line;
    QString spawnFailure;
};

PreparedOpen::PreparedOpen(const QString& file, const QString& parameters, const QString& directory)
    : m_file(file)
{
    if (file.isEmpty()) {
        m_reason = QString::fromLatin1(NoFileGiven);
        return;
    }
    // An address does not depend on a directory; the handler starts in Solvane's own.
    if (hasUrlScheme(file)) {
        startWithDesktop(file, QString());
        return;
    }

    // Starting elsewhere than configured could run the program on the wrong files,
    // so a missing working directory fails the open, as it does on Windows.
    if (!directory.isEmpty() && !QFileInfo(directory).isDir()) {
        m_reason = QString::fromLatin1(NoWorkingDirectory).arg(directory);
        return;
    }

    const QString path = resolvePath(file, directory);
    if (path.isEmpty()) {
        m_reason = QString::fromLatin1(NoSuchFile);
        return;
    }

    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable()) {
        startWithDesktop(path, directory);
        return;
    }

    // The launch wraps the stored parameters in quotes, so no parameters at all
    // arrive as "": that means no argument, since an empty one makes many programs
    // refuse to start.
    const QStringList arguments
        = parameters == QLatin1String("\"\"") ? QStringList() : splitCommandLine(parameters);
    m_start = std::make_unique<Start>(path, arguments, directory, QString::fromLatin1(NotStarted));
}

PreparedOpen::~PreparedOpen() = default;

void PreparedOpen::startWithDesktop(const QString& target, const QString& directory)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        m_reason = QString::fromLatin1(NoOpener);
        return;
    }
    m_start = std::make_unique<Start>(
        opener, QStringList { target }, directory, QString::fromLatin1(OpenerNotStarted));
}

bool PreparedOpen::run(QString* failure)
{
    QString text;
    if (!m_start) {
        text = reportOpenFailure(m_file, m_reason);
    } else {
        pid_t pid = 0;
        const int result = spawnDetached(m_start->line, &pid);
        if (result == 0)
            reapWhenDone(pid);
        else
            text = reportOpenFailure(m_file, m_start->spawnFailure.arg(englishSystemError(result)));
    }
    if (failure)
        *failure = text;
    return text.isEmpty();
}

QString reportOpenFailure(const QString& file, const QString& reason)
{
    const QString text = QString::fromLatin1(CannotOpen).arg(file, reason);
    writeErrorLine(programName() + QLatin1String(": ") + text);
    return text;
}

QString launcherEndedReason()
{
    return QString::fromLatin1(LauncherEnded);
}

QString shownOpenFailure(const QString& failure)
{
    // Each text as a pattern that catches its arguments (a path, a reason, a system error).
    const auto match = [](const char* text, const QString& subject) {
        QStringList parts = QString::fromLatin1(text).split(QRegularExpression(QStringLiteral("%[12]")));
        for (QString& part : parts)
            part = QRegularExpression::escape(part);
        return QRegularExpression(QRegularExpression::anchoredPattern(parts.join(QLatin1String("(.*)"))),
            QRegularExpression::DotMatchesEverythingOption)
            .match(subject);
    };
    const QRegularExpressionMatch whole = match(CannotOpen, failure);
    if (!whole.hasMatch())
        return failure;
    for (const char* text : { NoOpener, OpenerNotStarted, NoFileGiven, NoWorkingDirectory, NoSuchFile,
             NotStarted, LauncherEnded }) {
        const QRegularExpressionMatch reason = match(text, whole.captured(2));
        if (!reason.hasMatch())
            continue;
        QString shown = QCoreApplication::translate("ShellOpen", text);
        if (reason.lastCapturedIndex() >= 1)
            shown = shown.arg(
                text == NoWorkingDirectory ? reason.captured(1) : shownSystemError(reason.captured(1)));
        return QCoreApplication::translate("ShellOpen", CannotOpen).arg(whole.captured(1), shown);
    }
    return failure;
}

QByteArrayList launchEnvironment()
{
    QByteArrayList variables;
    // Solvane's own "no session bus" stays with Solvane: the program looks for a bus itself.
    const bool ownBus = sessionBusAddressIsOwn();
    for (char** variable = environ; *variable; ++variable)
        if (!ownBus || std::strncmp(*variable, "DBUS_SESSION_BUS_ADDRESS=", 25) != 0)
            variables.append(QByteArray(*variable));
    return variables;
}

bool shellOpen(const QString& file, const QString& parameters, const QString& directory, QString* failure)
{
    return PreparedOpen(file, parameters, directory).run(failure);
}

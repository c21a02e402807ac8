// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/linux/ShellOpen.h"

#include "platform/linux/PathProbe.h"
#include "platform/linux/SessionBus.h"
#include "platform/text/ErrorLine.h"

#include <cstring>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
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

// How long the launch waits for an answer about the working directory, and about the file.
constexpr int PathAnswerMsecs = 1000;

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

// Writes the failure to standard error and gives its text, without the program's name.
QString reportFailure(const QString& file, const QString& reason)
{
    const QString text = QStringLiteral("cannot open \"%1\": %2").arg(file, reason);
    writeErrorLine(programName() + QLatin1String(": ") + text);
    return text;
}

// Ends a started program's life as our child: it is reaped as soon as it exits, so a
// program that ends while Solvane runs on leaves no zombie behind.
void reapWhenDone(pid_t pid)
{
    QCoreApplication* app = QCoreApplication::instance();
    // The notifier lives on the application's thread. A launch from another thread (the
    // launch watch, with the GUI thread blocked) is followed by the end of Solvane, which
    // leaves the program to init.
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
        // Solvane's own "no session bus" stays with Solvane: the program looks for a bus itself.
        for (char** variable = environ; *variable; ++variable)
            if (!sessionBusAddressIsOwn() || std::strncmp(*variable, "DBUS_SESSION_BUS_ADDRESS=", 25) != 0)
                environment.push_back(*variable);
        environment.push_back(nullptr);
    }

    QByteArrayList encoded;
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

// As spawnDetached, for a working directory that does not answer: the child would wait in
// its chdir, and posix_spawn waits for its child until the exec, in a wait that signals do
// not end. A plain fork returns at once; the child (which calls only functions that the
// child of a threaded process may call) starts the program once the directory answers, or
// not at all when it turns out missing, while Solvane goes on and ends. Solvane's files,
// all opened to close at the exec, are closed before the wait.
pid_t forkDetached(const ProgramLine& line)
{
    const pid_t child = fork();
    if (child != 0)
        return child;
    // While it waits in its chdir it must not hold Solvane's files (its instance lock).
    close_range(3, ~0U, 0);
    setsid();
    struct sigaction defaultAction { };
    defaultAction.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &defaultAction, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int input = open("/dev/null", O_RDONLY);
    if (input >= 0 && input != STDIN_FILENO) {
        dup2(input, STDIN_FILENO);
        close(input);
    }
    if (chdir(line.workingDirectory.constData()) == 0)
        execve(line.argv[0], line.argv.data(), line.environment.data());
    _exit(127);
}

// Starts the program as spawnDetached does; false with the failure's text.
bool startDetached(const QString& program, const QStringList& arguments, const QString& directory,
    QString* error, bool directoryAnswers = true)
{
    const ProgramLine line(program, arguments, directory);
    if (!directoryAnswers) {
        const pid_t child = forkDetached(line);
        if (child < 0) {
            *error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        reapWhenDone(child);
        return true;
    }
    pid_t pid = 0;
    const int result = spawnDetached(line, &pid);
    if (result != 0) {
        *error = QString::fromLocal8Bit(std::strerror(result));
        return false;
    }
    reapWhenDone(pid);
    return true;
}

QString openWithDesktop(
    const QString& file, const QString& target, const QString& directory, bool directoryAnswers = true)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return reportFailure(file, QStringLiteral("xdg-open not found in PATH"));
    QString error;
    if (startDetached(opener, { target }, directory, &error, directoryAnswers))
        return QString();
    return reportFailure(file, QStringLiteral("cannot start xdg-open: %1").arg(error));
}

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

namespace {

// What shellOpen does; returns the failure text, empty when something was opened.
QString openFile(const QString& file, const QString& parameters, const QString& directory)
{
    if (file.isEmpty())
        return reportFailure(file, QStringLiteral("no file given"));
    // An address does not depend on a directory; the handler starts in Solvane's own.
    if (hasUrlScheme(file))
        return openWithDesktop(file, file, QString());

    // Starting elsewhere than configured could run the program on the wrong files,
    // so a missing working directory fails the open, as it does on Windows. The
    // directory and the file may lie on a file system that does not answer: they are
    // looked at only once it has answered for them.
    bool directoryAnswers = true;
    if (!directory.isEmpty()) {
        directoryAnswers = pathsAnswer({ directory }, PathAnswerMsecs);
        if (directoryAnswers && !QFileInfo(directory).isDir())
            return reportFailure(file, QStringLiteral("no such working directory \"%1\"").arg(directory));
    }
    const bool absolute = QDir::isAbsolutePath(file);
    // A relative file is looked for in the working directory first; without an answer
    // from it, it is not known which file is meant.
    if (!directoryAnswers && !absolute)
        return reportFailure(
            file, QStringLiteral("the working directory \"%1\" does not answer").arg(directory));
    const QString looked = absolute ? file : directory.isEmpty() ? QString() : QDir(directory).filePath(file);
    if (!looked.isEmpty() && !pathsAnswer({ looked }, PathAnswerMsecs))
        return reportFailure(file, QStringLiteral("the file does not answer"));

    const QString path = resolvePath(file, directory);
    if (path.isEmpty())
        return reportFailure(file, QStringLiteral("no such file"));
    if (!directoryAnswers)
        writeErrorLine(QStringLiteral("%1: \"%2\": the working directory \"%3\" does not answer; the "
                                      "program starts once it does")
                           .arg(programName(), file, directory));

    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable())
        return openWithDesktop(file, path, directory, directoryAnswers);

    // The launch wraps the stored parameters in quotes, so no parameters at all
    // arrive as "": that means no argument, since an empty one makes many programs
    // refuse to start.
    const QStringList arguments
        = parameters == QLatin1String("\"\"") ? QStringList() : splitCommandLine(parameters);
    QString error;
    if (startDetached(path, arguments, directory, &error, directoryAnswers))
        return QString();
    return reportFailure(file, QStringLiteral("cannot start: %1").arg(error));
}

}

bool shellOpen(const QString& file, const QString& parameters, const QString& directory, QString* failure)
{
    const QString text = openFile(file, parameters, directory);
    if (failure)
        *failure = text;
    return text.isEmpty();
}

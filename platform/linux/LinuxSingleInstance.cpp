// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/linux/LinuxSingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QByteArray ShowRequest = "show\n";
const QByteArray ShownAnswer = "shown\n";

void say(const QString& text)
{
    std::fprintf(stderr, "solvane: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Qt's runtime directory: $XDG_RUNTIME_DIR when it is a 0700 directory of the user's, else
// a directory of that kind in the temporary directory; empty when neither can be had.
QString runtimeDirectory()
{
    const QString configured = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString directory = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (directory.isEmpty())
        say(QStringLiteral("no private runtime directory (XDG_RUNTIME_DIR is %1); a second Solvane on "
                           "this store would not be noticed")
                .arg(configured.isEmpty() ? QStringLiteral("not set") : QStringLiteral("unsuitable")));
    // Without the variable (a session that sets none, su) the fallback is as private, and
    // start-up stays quiet, as with Qt's own notice of it.
    else if (!configured.isEmpty()
        && QFileInfo(configured).canonicalFilePath() != QFileInfo(directory).canonicalFilePath())
        say(QStringLiteral("XDG_RUNTIME_DIR is unsuitable; the instance lock is kept in %1").arg(directory));
    return directory;
}

bool socketAddress(const QString& path, sockaddr_un* address)
{
    const QByteArray native = QFile::encodeName(path);
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (native.size() >= qsizetype(sizeof address->sun_path))
        return false;
    std::memcpy(address->sun_path, native.constData(), size_t(native.size()));
    return true;
}

// Waits up to the deadline for the descriptor to be ready for the events.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        pollfd entry { fd, events, 0 };
        const int result = ::poll(&entry, 1, int(deadline.remainingTime()));
        if (result > 0)
            return true;
        if (result == 0 || errno != EINTR)
            return false;
    }
}

}

QString instanceName(const QString& identity)
{
    const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(identity), QCryptographicHash::Sha256);
    return QStringLiteral("solvane-") + QString::fromLatin1(hash.toHex().left(16));
}

namespace {

QString deviceAndInode(const struct stat& st)
{
    return QStringLiteral("%1:%2").arg(qulonglong(st.st_dev)).arg(qulonglong(st.st_ino));
}

}

bool askToShow(const QString& socketPath, int timeoutMsecs)
{
    sockaddr_un address;
    if (!socketAddress(socketPath, &address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const QDeadlineTimer deadline(timeoutMsecs);
    bool shown = false;
    // A socket without a listener (its holder died, or is only starting) refuses at once.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
        && ::send(fd, ShowRequest.constData(), size_t(ShowRequest.size()), MSG_NOSIGNAL)
            == ShowRequest.size()) {
        QByteArray answer;
        char buffer[16];
        while (!answer.contains('\n') && waitFor(fd, POLLIN, deadline)) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            answer.append(buffer, n);
        }
        shown = answer == ShownAnswer;
    }
    ::close(fd);
    return shown;
}

LinuxSingleInstance::LinuxSingleInstance(const QString& storeFile, QObject* parent)
    : SingleInstance(parent)
{
    const QString directory = runtimeDirectory();
    if (directory.isEmpty())
        return;
    // The same store through another path (a link, a bind mount) is the same store.
    const QFileInfo store(storeFile);
    const QString canonical = store.canonicalFilePath();
    const QString file = canonical.isEmpty() ? store.absoluteFilePath() : canonical;
    const QFileInfo resolved(file);
    struct stat st;
    QString identity = QStringLiteral("path:") + file;
    if (::stat(QFile::encodeName(resolved.path()).constData(), &st) == 0)
        identity = QStringLiteral("directory:") + deviceAndInode(st) + QLatin1Char('/') + resolved.fileName();
    m_basePath = directory + QLatin1Char('/') + instanceName(identity);
    if (::stat(QFile::encodeName(file).constData(), &st) == 0)
        m_fileBasePath
            = directory + QLatin1Char('/') + instanceName(QStringLiteral("file:") + deviceAndInode(st));
    sockaddr_un address;
    if (!socketAddress(m_basePath + QLatin1String(".socket"), &address)) {
        say(QStringLiteral("the runtime directory's path %1 is too long for a socket; a second Solvane "
                           "on this store would not be noticed")
                .arg(directory));
        m_basePath.clear();
    }
}

LinuxSingleInstance::~LinuxSingleInstance()
{
    if (m_serverFd >= 0) {
        delete m_serverNotifier;
        ::close(m_serverFd);
        // Only the lock's holder listens, so the socket is its own to remove.
        ::unlink(QFile::encodeName(m_basePath + QLatin1String(".socket")).constData());
        if (m_holdingFile)
            ::unlink(QFile::encodeName(m_fileBasePath + QLatin1String(".socket")).constData());
    }
    if (m_lockFd >= 0) {
        // The holder removes the lock file while it still holds it; a later one that had
        // opened this file then finds it gone from its path once it gets the lock
        // (lockOne), and locks the path's new file instead. The same for the file's name.
        if (m_holding)
            ::unlink(QFile::encodeName(m_basePath + QLatin1String(".lock")).constData());
        ::close(m_lockFd);
    }
    if (m_fileLockFd >= 0) {
        if (m_holdingFile)
            ::unlink(QFile::encodeName(m_fileBasePath + QLatin1String(".lock")).constData());
        ::close(m_fileLockFd);
    }
}

SingleInstance::Claim LinuxSingleInstance::claim()
{
    if (m_basePath.isEmpty())
        return Claim::Unguarded;
    const QString socketPath = m_basePath + QLatin1String(".socket");
    const QDeadlineTimer deadline(ClaimMsecs);
    for (;;) {
        QString heldBase;
        if (tryLock(heldBase)) {
            if (!listen())
                say(QStringLiteral("cannot listen on %1: %2; a second Solvane on this store will not "
                                   "bring this clock to the front")
                        .arg(socketPath, QString::fromLocal8Bit(std::strerror(errno))));
            return Claim::First;
        }
        if (m_lockFd < 0)
            return Claim::Unguarded;
        if (askToShow(heldBase + QLatin1String(".socket"), int(qMax<qint64>(1, deadline.remainingTime()))))
            return Claim::HandedOver;
        if (deadline.hasExpired()) {
            say(QStringLiteral("another Solvane runs on this store but does not answer; not starting a "
                               "second clock"));
            return Claim::NoAnswer;
        }
        // The holder is starting (not listening yet) or ending (its lock not yet freed).
        QThread::msleep(50);
    }
}

// Takes the lock of one name: true once this process holds it; false with `held` set when
// another process does. Each round that finds the locked file removed by its last holder
// opens the path anew; only other starts and ends on the same store make that happen more
// than once.
bool LinuxSingleInstance::lockOne(const QString& base, int& fd, bool& held)
{
    held = false;
    const QString lockPath = base + QLatin1String(".lock");
    const QByteArray nativePath = QFile::encodeName(lockPath);
    for (int round = 0; round < 100; ++round) {
        if (fd < 0) {
            fd = ::open(nativePath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
            if (fd < 0) {
                say(QStringLiteral("cannot open the instance lock %1: %2; a second Solvane on this "
                                   "store would not be noticed")
                        .arg(lockPath, QString::fromLocal8Bit(std::strerror(errno))));
                return false;
            }
        }
        int result;
        do
            result = ::flock(fd, LOCK_EX | LOCK_NB);
        while (result != 0 && errno == EINTR);
        if (result != 0) {
            held = errno == EWOULDBLOCK;
            return false;
        }
        struct stat locked;
        struct stat named;
        if (::fstat(fd, &locked) == 0 && ::lstat(nativePath.constData(), &named) == 0
            && locked.st_dev == named.st_dev && locked.st_ino == named.st_ino)
            return true;
        ::close(fd);
        fd = -1;
    }
    say(QStringLiteral("the instance lock %1 is replaced all the time; a second Solvane on this "
                       "store would not be noticed")
            .arg(lockPath));
    return false;
}

bool LinuxSingleInstance::tryLock(QString& heldBase)
{
    bool held = false;
    if (!lockOne(m_basePath, m_lockFd, held)) {
        heldBase = m_basePath;
        return false;
    }
    // Without a lock for the file's own name (one that cannot be opened was reported), the
    // directory's guards alone.
    if (!m_fileBasePath.isEmpty()) {
        if (lockOne(m_fileBasePath, m_fileLockFd, held)) {
            m_holdingFile = true;
        } else if (held) {
            // Another process runs the clock on this file: this one lets go while it asks
            // that one.
            ::flock(m_lockFd, LOCK_UN);
            heldBase = m_fileBasePath;
            return false;
        }
    }
    m_holding = true;
    return true;
}

bool LinuxSingleInstance::listen()
{
    const QByteArray path = QFile::encodeName(m_basePath + QLatin1String(".socket"));
    sockaddr_un address;
    socketAddress(m_basePath + QLatin1String(".socket"), &address);
    // A socket left by a holder that was killed; the lock says none listens there now.
    ::unlink(path.constData());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::listen(fd, 8) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    m_serverFd = fd;
    if (m_fileLockFd >= 0) {
        // The file's name leads to the same socket; one left by a killed holder goes first.
        const QByteArray filePath = QFile::encodeName(m_fileBasePath + QLatin1String(".socket"));
        ::unlink(filePath.constData());
        if (::symlink(path.constData(), filePath.constData()) != 0)
            say(QStringLiteral("cannot link %1 to the instance socket: %2")
                    .arg(QFile::decodeName(filePath), QString::fromLocal8Bit(std::strerror(errno))));
    }
    m_serverNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_serverNotifier, &QSocketNotifier::activated, this, &LinuxSingleInstance::acceptClients);
    return true;
}

void LinuxSingleInstance::acceptClients()
{
    for (;;) {
        const int fd = ::accept4(m_serverFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            // Out of descriptors (a client holding many connections, or the process's own
            // use): the pending connection stays queued and the socket readable, so waiting
            // for it again would spin. Stop listening for a moment; the idle connections
            // are dropped meanwhile.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                m_serverNotifier->setEnabled(false);
                QTimer::singleShot(AcceptPauseMsecs, this, [this] {
                    m_serverNotifier->setEnabled(true);
                    acceptClients();
                });
            }
            return;
        }
        auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        // A connection that has asked nothing by then is dropped: idle ones must not keep
        // descriptors for ever.
        auto* idle = new QTimer(notifier);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, this, [fd, notifier] { dropClient(fd, notifier); });
        idle->start(RequestMsecs);
        connect(
            notifier, &QSocketNotifier::activated, this, [this, fd, notifier] { serveClient(fd, notifier); });
    }
}

// One request a connection: "show", answered "shown" once the window was asked to show.
void LinuxSingleInstance::serveClient(int fd, QSocketNotifier* notifier)
{
    char buffer[16];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n > 0 && QByteArray(buffer, n) == ShowRequest) {
        Q_EMIT showRequested();
        ::send(fd, ShownAnswer.constData(), size_t(ShownAnswer.size()), MSG_NOSIGNAL);
    }
    dropClient(fd, notifier);
}

void LinuxSingleInstance::dropClient(int fd, QSocketNotifier* notifier)
{
    // Neither the socket nor the timer may call again before the notifier is gone.
    notifier->setEnabled(false);
    if (auto* idle = notifier->findChild<QTimer*>())
        idle->stop();
    notifier->deleteLater();
    ::close(fd);
}

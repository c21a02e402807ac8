// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "platform/SingleInstance.h"

#include <QString>

class QSocketNotifier;

// One running Solvane per settings store, on Linux. The first to start on a store holds
// a lock (flock, which the kernel frees when a holder dies, even by SIGKILL) and listens
// on a UNIX socket beside it; a later one finds the lock held and asks the holder,
// through the socket, to show its clock window. Both live in the user's private runtime directory
// ($XDG_RUNTIME_DIR, or Qt's 0700 fallback in the temporary directory), named after the
// store, so that another store runs a clock of its own. A store has two names, each held
// by a lock: the device and inode of its directory with its file name, which a write (a
// new file renamed over the old) keeps, and the device and inode of its file, which a
// hard link in another directory shares. So the same file reached through a symbolic
// link, a bind mount or a hard link gives one clock. The socket bears the first name; the
// second is a symbolic link to it. The holder removes them all when it ends; a killed
// one's are reused by the next. Without a private place for them, it runs unguarded.
class LinuxSingleInstance : public SingleInstance {
    Q_OBJECT
public:
    explicit LinuxSingleInstance(const QString& storeFile, QObject* parent = nullptr);
    ~LinuxSingleInstance() override;

    // Takes the store's lock or hands over to its holder.
    Claim claim() override;

    // basePath() for the store file's own device and inode; empty when it has none.
    QString fileBasePath() const { return m_fileBasePath; }

    // How long a connection may wait before it sends its request.
    static constexpr int RequestMsecs = 1000;
    // How long the socket stops accepting when there are no descriptors left.
    static constexpr int AcceptPauseMsecs = 200;

private:
    // Locks both names; false when another holds one, which `heldBase` then names.
    bool tryLock(QString& heldBase);
    bool lockOne(const QString& base, int& fd, bool& held);
    bool listen();
    void acceptClients();
    void serveClient(int fd, QSocketNotifier* notifier);
    static void dropClient(int fd, QSocketNotifier* notifier);

    QString m_fileBasePath;
    int m_lockFd = -1;
    int m_fileLockFd = -1;
    // Whether this process holds each lock, and so removes its lock file at its end.
    bool m_holding = false;
    bool m_holdingFile = false;
    int m_serverFd = -1;
    QSocketNotifier* m_serverNotifier = nullptr;
};

// The name of a store's lock and socket in the runtime directory, from what identifies it.
QString instanceName(const QString& identity);

// Asks the instance listening at the socket to show its window; true once it said it did.
bool askToShow(const QString& socketPath, int timeoutMsecs);

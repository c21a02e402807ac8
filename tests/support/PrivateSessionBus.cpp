// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "PrivateSessionBus.h"

#include <QDeadlineTimer>
#include <QStandardPaths>

// Runs a dbus-daemon as a child process and takes the bus address from the first line it prints,
// which connect() then uses. When the daemon does not start or prints no line in time, the address
// stays empty.
PrivateSessionBus::PrivateSessionBus()
{
    m_daemon.start(QStringLiteral("dbus-daemon"),
        { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
    if (!m_daemon.waitForStarted())
        return;
    const QDeadlineTimer deadline(20000);
    // Ends at a whole line, after 20 seconds, or once the daemon has exited; half a line keeps it
    // waiting.
    while (!m_daemon.canReadLine() && !deadline.hasExpired() && m_daemon.state() == QProcess::Running)
        m_daemon.waitForReadyRead(100);
    if (m_daemon.canReadLine())
        m_address = QString::fromLocal8Bit(m_daemon.readLine()).trimmed();
}

PrivateSessionBus::~PrivateSessionBus()
{
    m_daemon.terminate();
    m_daemon.waitForFinished();
}

QDBusConnection PrivateSessionBus::connect(const QString& name) const
{
    return QDBusConnection::connectToBus(m_address, name);
}

bool programMissing(const char* program)
{
    if (!QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
        return false;
    if (qgetenv("CI") == "true")
        qFatal("%s is not installed", program);
    return true;
}

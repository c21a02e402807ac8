// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/linux/LinuxPlatform.h"

#include "platform/linux/DesktopNotifications.h"
#include "platform/linux/FolderReads.h"
#include "platform/linux/LinuxSecondTicker.h"
#include "platform/linux/LinuxThreadTicker.h"
#include "platform/linux/LocalClock.h"
#include "platform/linux/PathProbe.h"
#include "platform/linux/ShellOpen.h"
#include "platform/linux/TimeZoneWatch.h"
#include "platform/MessageBoxes.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <QCoreApplication>
#include <QPointer>
#include <QSystemTrayIcon>
#include <thread>
#include <unistd.h>

QDateTime LinuxPlatform::currentDateTime() const
{
    return QDateTime::currentDateTime();
}

QTime LinuxPlatform::currentTime() const
{
    return localTimeOfDay();
}

SecondTicker* LinuxPlatform::createSecondTicker(QObject* parent)
{
    // One watch of the time zone for the application's life, made where the event
    // loop exists.
    static QPointer<QObject> zoneWatch;
    if (!zoneWatch && QCoreApplication::instance())
        zoneWatch = new TimeZoneWatch(QCoreApplication::instance());
    auto* ticker = new LinuxSecondTicker(parent);
    QObject::connect(ticker, &LinuxSecondTicker::clockChanged, ticker, [] { reloadTimeZone(); });
    return ticker;
}

std::unique_ptr<ThreadTicker> LinuxPlatform::createThreadTicker(int delayMsecs, std::function<void()> onTick)
{
    return std::make_unique<LinuxThreadTicker>(delayMsecs, std::move(onTick));
}

void LinuxPlatform::endProcessAfter(int msecs)
{
    // One deadline is enough: a second call comes from the same end.
    static std::once_flag armed;
    std::call_once(armed, [msecs] {
        std::thread([msecs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(msecs));
            std::fflush(stderr);
            _exit(0);
        }).detach();
    });
}

bool LinuxPlatform::pathsAnswer(const QStringList& paths, int msecs) const
{
    return ::pathsAnswer(paths, msecs);
}

QString LinuxPlatform::shellExecute(
    const QString& file, const QString& parameters, const QString& directory, int showCommand)
{
    Q_UNUSED(showCommand);
    QString failure;
    shellOpen(file, parameters, directory, &failure);
    return failure;
}

namespace {

// One client of the notification service for the application's life, made where the
// event loop is; gone with the application, before Qt's bus connections.
DesktopNotifications* notifications()
{
    static QPointer<DesktopNotifications> instance;
    if (!instance && QCoreApplication::instance())
        instance = new DesktopNotifications(QCoreApplication::instance());
    return instance;
}

}

quint32 LinuxPlatform::notify(const Notification& notification)
{
    // One that asks nothing needs no answers: it is sent from whatever thread shows it.
    if (!notification.onAction)
        return sendNotification(notification);
    DesktopNotifications* service = notifications();
    return service ? service->notify(notification) : 0;
}

void LinuxPlatform::withdrawNotification(quint32 id)
{
    if (DesktopNotifications* service = notifications())
        service->withdraw(id);
}

void LinuxPlatform::reportError(const QString& text)
{
    showErrorBox(text);
}

void LinuxPlatform::showMessage(const QString& text)
{
    showMessageBox(text);
}

QString LinuxPlatform::programDirectory() const
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

// An XEmbed tray (the selection of the screen's tray manager) or a StatusNotifierItem
// host (org.kde.StatusNotifierWatcher on the session bus), as Qt finds them.
bool LinuxPlatform::systemTrayAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

FolderListing LinuxPlatform::listFolder(const QString& directory, int msecs) const
{
    return ::listFolder(directory, msecs);
}

std::optional<QList<FileContents>> LinuxPlatform::readRegularFiles(
    const QStringList& paths, qint64 maxBytes, int msecs) const
{
    return ::readRegularFiles(paths, maxBytes, msecs);
}

std::unique_ptr<Platform> makeNativePlatform()
{
    return std::make_unique<LinuxPlatform>();
}

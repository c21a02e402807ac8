// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/linux/LinuxPlatform.h"

#include "platform/linux/DesktopNotifications.h"
#include "platform/linux/FolderReads.h"
#include "platform/linux/ForcedEnd.h"
#include "platform/linux/Launcher.h"
#include "platform/linux/LinuxSecondTicker.h"
#include "platform/linux/LinuxSingleInstance.h"
#include "platform/linux/LinuxWallClockAlarm.h"
#include "platform/linux/LocalClock.h"
#include "platform/linux/ShellOpen.h"
#include "platform/linux/StatusNotifierItem.h"
#include "platform/linux/TimeZoneWatch.h"
#include "platform/linux/TrayHosts.h"

#include <QCoreApplication>
#include <QPointer>

std::unique_ptr<SingleInstance> LinuxPlatform::createSingleInstance(const QString& store)
{
    return std::make_unique<LinuxSingleInstance>(store);
}

QTime LinuxPlatform::currentTime() const
{
    return localTimeOfDay();
}

QString LinuxPlatform::shownFailure(const QString& failure) const
{
    return shownOpenFailure(failure);
}

namespace {

// One watch of the time zone for the application's life, made where the event loop exists.
TimeZoneWatch* timeZoneWatch()
{
    static QPointer<TimeZoneWatch> instance;
    if (!instance && QCoreApplication::instance())
        instance = new TimeZoneWatch(QCoreApplication::instance());
    return instance;
}

// The alarm, told of the time zone's changes for its life.
class ZoneFollowingAlarm : public LinuxWallClockAlarm {
public:
    explicit ZoneFollowingAlarm(std::function<void(Wake)> onWake)
        : LinuxWallClockAlarm(std::move(onWake))
    {
        if (TimeZoneWatch* zone = timeZoneWatch())
            m_zoneChanges
                = QObject::connect(zone, &TimeZoneWatch::zoneChanged, zone, [this] { timeZoneChanged(); });
    }
    // On the thread of the event loop, which is where the zone watch tells of changes.
    ~ZoneFollowingAlarm() override { QObject::disconnect(m_zoneChanges); }

private:
    QMetaObject::Connection m_zoneChanges;
};

}

SecondTicker* LinuxPlatform::createSecondTicker(QObject* parent)
{
    timeZoneWatch();
    auto* ticker = new LinuxSecondTicker(parent);
    QObject::connect(ticker, &LinuxSecondTicker::clockChanged, ticker, [] { reloadTimeZone(); });
    return ticker;
}

std::unique_ptr<WallClockAlarm> LinuxPlatform::createWallClockAlarm(
    std::function<void(WallClockAlarm::Wake)> onWake)
{
    return std::make_unique<ZoneFollowingAlarm>(std::move(onWake));
}

void LinuxPlatform::endProcessAfter(int msecs)
{
    endProcessAfterMsecs(msecs);
}

QString LinuxPlatform::shellExecute(
    const QString& file, const QString& parameters, const QString& directory, int showCommand)
{
    Q_UNUSED(showCommand);
    return openThroughLauncher(file, parameters, directory);
}

void LinuxPlatform::prepareShellExecute(
    const QString& file, const QString& parameters, const QString& directory, const QDateTime& at)
{
    prepareThroughLauncher(file, parameters, directory, at.toMSecsSinceEpoch());
}

void LinuxPlatform::cancelPreparedOpen()
{
    ::cancelPreparedOpen();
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

// Asked here rather than of Qt, whose answer for the session bus stays the one it found
// when it was first asked.
SystemTrays LinuxPlatform::systemTrays() const
{
    return { TrayHosts::statusNotifierHostRegistered(QDBusConnection::sessionBus()),
        TrayHosts::xembedTrayOwnedOnQtDisplay() };
}

TrayItem* LinuxPlatform::createTrayItem(
    const QIcon& icon, const QString& toolTip, QMenu* menu, QObject* parent)
{
    return new StatusNotifierItem(QDBusConnection::sessionBus(), icon, toolTip, menu, parent);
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

std::optional<QList<FileContents>> LinuxPlatform::readFileRanges(
    const QStringList& paths, const QList<QList<FileRange>>& ranges, int msecs) const
{
    return ::readFileRanges(paths, ranges, msecs);
}

std::unique_ptr<Platform> makeNativePlatform()
{
    return std::make_unique<LinuxPlatform>();
}

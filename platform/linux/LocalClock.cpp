// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/linux/LocalClock.h"

#include <QFileSystemWatcher>

#include <ctime>

namespace {

const QString zoneFile = QStringLiteral("/etc/localtime");
const QString zoneDirectory = QStringLiteral("/etc");

}

QTime localTimeOfDay()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    // glibc's localtime_r loads the zone the first time and then keeps it; only
    // localtime() and tzset() look at the zone file again.
    tm local {};
    localtime_r(&now.tv_sec, &local);
    // A leap second (60) shows as 59, as QTime cannot hold it.
    return QTime(local.tm_hour, local.tm_min, qMin(local.tm_sec, 59), int(now.tv_nsec / 1000000));
}

void reloadTimeZone()
{
    tzset();
}

TimeZoneWatch::TimeZoneWatch(QObject* parent)
    : QObject(parent)
    , m_watcher(new QFileSystemWatcher(this))
{
    // The directory, for a replaced link; the file, for one rewritten in place.
    m_watcher->addPath(zoneDirectory);
    m_watcher->addPath(zoneFile);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &TimeZoneWatch::changed);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &TimeZoneWatch::changed);
    reloadTimeZone();
}

void TimeZoneWatch::changed()
{
    reloadTimeZone();
    // A replaced file drops out of the watch; watch the new one.
    if (!m_watcher->files().contains(zoneFile))
        m_watcher->addPath(zoneFile);
}

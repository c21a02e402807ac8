// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/linux/TimeZoneWatch.h"

#include "platform/linux/LocalClock.h"

#include <QFileSystemWatcher>

namespace {

const QString zoneFile = QStringLiteral("/etc/localtime");
const QString zoneDirectory = QStringLiteral("/etc");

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
    Q_EMIT zoneChanged();
}

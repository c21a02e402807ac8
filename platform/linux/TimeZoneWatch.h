// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QObject>

class QFileSystemWatcher;

// Reloads the time zone that localTimeOfDay converts with when /etc/localtime is
// replaced or rewritten (as timedatectl set-timezone or dpkg-reconfigure tzdata do).
// Uses inotify through QFileSystemWatcher, which wakes only on such changes.
class TimeZoneWatch : public QObject {
    Q_OBJECT
public:
    explicit TimeZoneWatch(QObject* parent = nullptr);

Q_SIGNALS:
    // The zone may have changed and has been reloaded.
    void zoneChanged();

private:
    void changed();

    QFileSystemWatcher* m_watcher;
};

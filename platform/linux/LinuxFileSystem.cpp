// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/FileSystem.h"

#include "platform/widgets/DriveComboBox.h"

#include <algorithm>
#include <QStorageInfo>

QString defaultProgramDirectory()
{
    return QStringLiteral("/");
}

QString directoryText(const QString& directory)
{
    return directory;
}

namespace {

bool underSystemMount(const QString& root)
{
    for (const char* system : { "/proc", "/sys", "/dev", "/run" }) {
        const QLatin1String prefix(system);
        if (root == prefix || root.startsWith(prefix + QLatin1Char('/'))) {
            // Removable media mounted by the desktop live under /run/media.
            if (root.startsWith(QLatin1String("/run/media/")))
                return false;
            return true;
        }
    }
    return false;
}

}

QList<DriveComboBox::Drive> DriveComboBox::mountedDrives()
{
    QList<Drive> drives { { QStringLiteral("/"), QString() } };
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        const QString root = volume.rootPath();
        if (!volume.device().startsWith("/dev/") || underSystemMount(root))
            continue;
        if (root == QLatin1String("/")) {
            drives.first().label = volume.name();
            continue;
        }
        drives.append({ root, volume.name() });
    }
    std::sort(
        drives.begin() + 1, drives.end(), [](const Drive& a, const Drive& b) { return a.root < b.root; });
    return drives;
}

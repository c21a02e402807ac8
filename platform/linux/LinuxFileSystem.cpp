// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/linux/LinuxPlatform.h"

#include "platform/linux/FolderReads.h"
#include "platform/linux/MountTable.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

QString LinuxPlatform::defaultProgramDirectory() const
{
    return QStringLiteral("/");
}

QString LinuxPlatform::directoryText(const QString& directory) const
{
    return directory;
}

namespace {

// A label as udev names its link: "\x20" for a blank and other escapes of ASCII
// characters (as QStorageInfo reads them).
QString decodedLabel(const QString& name)
{
    QString decoded;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (i + 4 <= name.size() && QStringView(name).sliced(i).startsWith(QLatin1String("\\x"))) {
            bool read = false;
            const int code = QStringView(name).sliced(i + 2, 2).toInt(&read, 16);
            if (read && code >= 0x20 && code < 0x80 && code != '\\') {
                decoded += QChar(code);
                i += 3;
                continue;
            }
        }
        decoded += name.at(i);
    }
    return decoded;
}

// The volumes' labels by their devices, from udev's links in /dev (on the kernel's
// devtmpfs: no look at the mounted file systems, which QStorageInfo asks for statfs).
QHash<QString, QString> labelsByDevice()
{
    QHash<QString, QString> labels;
    const QString folder = QStringLiteral("/dev/disk/by-label");
    if (!pathCannotHang(folder))
        return labels;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString device = QFileInfo(dir.filePath(name)).canonicalFilePath();
        if (!device.isEmpty())
            labels.insert(device, decodedLabel(name));
    }
    return labels;
}

}

QList<Drive> LinuxPlatform::mountedDrives() const
{
    QList<Drive> drives { { QStringLiteral("/"), QString() } };
    // The table of mounts, not the mounted file systems: a dead share must not hold the
    // dialog (QStorageInfo::mountedVolumes() asks each mount for statfs).
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return drives;
    const QList<MountTable::Mount> mounts = MountTable::driveMounts(MountTable::parse(table.readAll()));
    const QHash<QString, QString> labels = mounts.isEmpty() ? QHash<QString, QString>() : labelsByDevice();
    for (const MountTable::Mount& mount : mounts) {
        const QString device
            = pathCannotHang(mount.source) ? QFileInfo(mount.source).canonicalFilePath() : QString();
        const QString label = labels.value(device.isEmpty() ? mount.source : device);
        if (mount.mountPoint == QLatin1String("/")) {
            drives.first().label = label;
            continue;
        }
        drives.append({ mount.mountPoint, label });
    }
    std::sort(
        drives.begin() + 1, drives.end(), [](const Drive& a, const Drive& b) { return a.root < b.root; });
    return drives;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/windows/WindowsPlatform.h"

#include <QDir>
#include <vector>
#include <windows.h>

QString WindowsPlatform::defaultProgramDirectory() const
{
    return QStringLiteral("c:\\");
}

QString WindowsPlatform::directoryText(const QString& directory) const
{
    return QDir::toNativeSeparators(directory);
}

// Every drive letter the system has, in its order, with the volume's label where one can
// be read: a drive without a medium (an empty card reader) is listed without a label.
QList<Drive> WindowsPlatform::mountedDrives() const
{
    QList<Drive> drives;
    const DWORD needed = GetLogicalDriveStringsW(0, nullptr);
    if (needed == 0)
        return drives;
    std::vector<wchar_t> buffer(needed + 1);
    const DWORD length = GetLogicalDriveStringsW(DWORD(buffer.size()), buffer.data());
    if (length == 0 || length > buffer.size())
        return drives;
    // The drives' roots, such as "C:\", one after the other, each ending in a zero.
    // No error box for a drive without a medium.
    const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS);
    for (const wchar_t* root = buffer.data(); *root; root += wcslen(root) + 1) {
        wchar_t label[MAX_PATH + 1] = {};
        QString name;
        if (GetVolumeInformationW(root, label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0))
            name = QString::fromWCharArray(label);
        drives.append({ QDir::fromNativeSeparators(QString::fromWCharArray(root)).toUpper(), name });
    }
    SetErrorMode(previousMode);
    return drives;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QComboBox>
#include <QStringList>

class DirectoryListBox;

// A drive box: the mounted file systems a user would recognise, each shown by its root
// (and its label). It shows the drive of its bound directory list (DirList); choosing a
// drive moves that list to the drive's root, and a root that cannot be entered is
// reported, the list and the box staying where they were.
class DriveComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DriveComboBox(QWidget* parent = nullptr);

    struct Drive {
        QString root;
        QString label;
    };

    // Real, ready volumes: "/" and the mounted block devices, without the kernel's
    // pseudo file systems and the system's own mounts under /proc, /sys, /dev, /run.
    static QList<Drive> mountedDrives();
    void setDrives(const QList<Drive>& drives);

    // The root of the drive shown.
    QString drive() const;
    // The root of the listed drive that holds a directory: the longest root that is a prefix of it.
    QString driveOf(const QString& directory) const;

    void setDirList(DirectoryListBox* list);

    // A choice of the user: moves the bound list to the drive's root.
    void chooseDrive(int index);

private:
    void showDriveOf(const QString& directory);

    DirectoryListBox* m_dirList = nullptr;
};

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "platform/Platform.h"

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

    // What it lists: Platform::mountedDrives(), read when the box is made.
    using Drive = ::Drive;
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

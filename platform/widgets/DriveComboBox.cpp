// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/widgets/DriveComboBox.h"

#include "platform/Application.h"
#include "platform/AwayFromGui.h"
#include "platform/Platform.h"
#include "platform/widgets/DirectoryListBox.h"

#include <QDir>

// Keeps a drop-down of drives and a bound directory list in step, in both directions. An entry's
// text is for display; its item data holds the raw root, and all lookups use that data. A user's
// pick goes through chooseDrive() to the list, and a change of directory comes back through
// showDriveOf(), which selects the root that driveOf() finds.
DriveComboBox::DriveComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(false);
    // Read away from the application's thread: a long table of mounts takes a while.
    setDrives(awayFromGui([] { return platform().mountedDrives(); }));
    connect(this, &QComboBox::activated, this, &DriveComboBox::chooseDrive);
}

void DriveComboBox::setDrives(const QList<Drive>& drives)
{
    const QSignalBlocker quiet(this);
    clear();
    for (const Drive& d : drives) {
        const QString root = platform().directoryText(d.root);
        addItem(d.label.isEmpty() ? root : QStringLiteral("%1 [%2]").arg(root, d.label), d.root);
    }
    if (m_dirList)
        showDriveOf(m_dirList->directory());
    else
        setCurrentIndex(count() > 0 ? 0 : -1);
}

QString DriveComboBox::drive() const
{
    return currentData().toString();
}

QString DriveComboBox::driveOf(const QString& directory) const
{
    QString best;
    for (int i = 0; i < count(); ++i) {
        const QString root = itemData(i).toString();
        // The slash keeps "/mnt/a" from claiming "/mnt/ab"; "/" already ends in one. For
        // "/mnt/a/x" both "/" and "/mnt/a" hold it, and the longer wins.
        const QString below = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
        const bool holds = directory == root || directory.startsWith(below);
        if (holds && root.size() > best.size())
            best = root;
    }
    return best;
}

void DriveComboBox::setDirList(DirectoryListBox* list)
{
    if (m_dirList)
        disconnect(m_dirList, nullptr, this, nullptr);
    m_dirList = list;
    if (!list)
        return;
    connect(list, &DirectoryListBox::directoryChanged, this, &DriveComboBox::showDriveOf);
    showDriveOf(list->directory());
}

void DriveComboBox::chooseDrive(int index)
{
    if (index < 0 || index >= count())
        return;
    const QString root = itemData(index).toString();
    setCurrentIndex(index);
    // Only another drive moves the list: the one it is on leaves it where it is.
    if (!m_dirList || root == driveOf(m_dirList->directory()))
        return;
    try {
        m_dirList->setDirectory(root);
    } catch (...) {
        // The box already shows the new drive, so a failed move is undone here, before the error
        // is reported.
        showDriveOf(m_dirList->directory());
        reportCurrentException();
        return;
    }
    showDriveOf(m_dirList->directory());
}

void DriveComboBox::showDriveOf(const QString& directory)
{
    // findData() gives -1 when no listed root holds the directory, which leaves the box without a
    // selection.
    const int index = findData(driveOf(directory));
    const QSignalBlocker quiet(this);
    setCurrentIndex(index);
}

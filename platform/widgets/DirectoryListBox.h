// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QListWidget>
#include <QStringList>
#include <QTimer>

class FileListBox;

// A directory list: the path of its directory from the root down, then the directory's
// sub-directories, sorted (hidden ones left out). Opening an entry, by double click or
// with Enter, enters it; a single click only selects it. Every change of directory goes
// to the bound file list (FileList) and to directoryChanged. The folder is read and sorted
// away from the application's thread, and a large one joins the list in steps from the
// event loop (the first ones at once), so that no folder, however large, stops the clock.
class DirectoryListBox : public QListWidget {
    Q_OBJECT
    Q_PROPERTY(int itemHeight READ itemHeight WRITE setItemHeight)
public:
    explicit DirectoryListBox(QWidget* parent = nullptr);

    // Absolute, without a trailing '/' except the root itself.
    QString directory() const { return m_directory; }

    // Enters a directory (a relative text is taken from the process's current directory).
    // Raises SolvaneError when it cannot be entered, as one on a file system that has not
    // answered within FolderAnswerMsecs (read through platform().listFolder, so it never
    // holds the caller longer); the list then stays where it was. The empty text changes
    // nothing.
    void setDirectory(const QString& path);

    void setFileList(FileListBox* list);

    int itemHeight() const { return m_itemHeight; }
    void setItemHeight(int pixels);

    // The directory text that setDirectory would enter for a path.
    static QString normalized(const QString& path);

    // How many sub-directories join the list at once, and then at each step.
    static constexpr qsizetype EntriesPerStep = 2000;
    // Whether sub-directories of the directory are still to join the list.
    bool filling() const;

Q_SIGNALS:
    void directoryChanged(const QString& directory);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Enters the entry's directory; an error goes to the error report.
    void openEntry(QListWidgetItem* item);
    void fill(const QStringList& subdirectories);
    void addPendingEntries();

    QString m_directory;
    FileListBox* m_fileList = nullptr;
    int m_itemHeight = 16;
    // The sub-directories still to join the list, from m_pendingAt on.
    QStringList m_pending;
    qsizetype m_pendingAt = 0;
    int m_pendingLevel = 0;
    QTimer m_fillStep;
};

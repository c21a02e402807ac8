// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QListWidget>
#include <QStringList>
#include <QTimer>

struct FolderListing;
class QLineEdit;

// A file list: the ordinary files of its directory that match its mask, sorted; hidden
// (dot) files, sub-directories and special files (FIFOs, sockets, devices, broken links)
// are not listed. Each new reading (a new directory or a new mask) writes the mask into
// the bound edit (FileEdit), each newly selected entry its bare name; then the edit's
// whole text is selected. The folder is read and sorted away from the application's
// thread, and a large one joins the list in steps from the event loop (the first names
// at once).
class FileListBox : public QListWidget {
    Q_OBJECT
    Q_PROPERTY(QString mask READ mask WRITE setMask)
    Q_PROPERTY(int itemHeight READ itemHeight WRITE setItemHeight)
public:
    explicit FileListBox(QWidget* parent = nullptr);

    QString directory() const { return m_directory; }
    void setDirectory(const QString& directory);
    // The same, with the directory's entries as the caller has just read them.
    void setDirectory(const QString& directory, const FolderListing& listing);

    // Masks separated by ';', each a wildcard pattern; "*.*" matches every name, as "*" does.
    QString mask() const { return m_mask; }
    void setMask(const QString& mask);

    void setFileEdit(QLineEdit* edit);

    int itemHeight() const { return m_itemHeight; }
    void setItemHeight(int pixels);

    // The names a directory and a mask give, as the list shows them; none for a directory
    // that cannot be read or does not answer.
    static QStringList matchingFiles(const QString& directory, const QString& mask);
    static QStringList matchingFiles(const FolderListing& listing, const QString& mask);

    // How many names join the list at once, and then at each step.
    static constexpr qsizetype EntriesPerStep = 2000;
    // Whether names of the directory are still to join the list.
    bool filling() const;

private:
    void read();
    void showNames(const QStringList& names);
    void addPendingNames();
    void selectionToEdit();
    void writeEdit(const QString& text);

    QString m_directory;
    QString m_mask = QStringLiteral("*.*");
    QString m_selected;
    QLineEdit* m_fileEdit = nullptr;
    int m_itemHeight = 13;
    // The names still to join the list, from m_pendingAt on.
    QStringList m_pending;
    qsizetype m_pendingAt = 0;
    QTimer m_fillStep;
};

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QListWidget>

struct FolderListing;
class QLineEdit;

// A file list: the ordinary files of its directory that match its mask, sorted; hidden
// (dot) files, sub-directories and special files (FIFOs, sockets, devices, broken links)
// are not listed. Each new reading (a new directory or a new mask) writes the mask into
// the bound edit (FileEdit), each newly selected entry its bare name; then the edit's
// whole text is selected.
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

private:
    void read();
    void showNames(const QStringList& names);
    void selectionToEdit();
    void writeEdit(const QString& text);

    QString m_directory;
    QString m_mask = QStringLiteral("*.*");
    QString m_selected;
    QLineEdit* m_fileEdit = nullptr;
    int m_itemHeight = 13;
};

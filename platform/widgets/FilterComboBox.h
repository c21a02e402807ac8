// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QComboBox>

class FileListBox;

// A drop-down list of file filters that cannot be typed into, built from a filter text of
// descriptions and masks alternating, separated by '|'. Choosing an entry gives its mask
// to the bound file list (FileList).
class FilterComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(QString filter READ filter WRITE setFilter)
public:
    explicit FilterComboBox(QWidget* parent = nullptr);

    QString filter() const { return m_filter; }
    void setFilter(const QString& filter);

    // The mask of the selected entry; "*.*" when there is none.
    QString mask() const;

    void setFileList(FileListBox* list);

private:
    QString m_filter;
    FileListBox* m_fileList = nullptr;
};

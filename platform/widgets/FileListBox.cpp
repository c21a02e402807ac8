// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/widgets/FileListBox.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace {

class RowHeightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (const auto* list = qobject_cast<const FileListBox*>(parent()))
            size.setHeight(list->itemHeight());
        return size;
    }
};

QStringList nameFilters(const QString& mask)
{
    QStringList filters;
    for (const QString& part : mask.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString pattern = part.trimmed();
        if (pattern.isEmpty())
            continue;
        // The wildcard "*.*" stands for every file, names without a dot included.
        filters << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
    }
    return filters;
}

}

FileListBox::FileListBox(QWidget* parent)
    : QListWidget(parent)
    , m_directory(QDir::currentPath())
{
    setItemDelegate(new RowHeightDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QListWidget::itemSelectionChanged, this, &FileListBox::selectionToEdit);
    read();
}

QStringList FileListBox::matchingFiles(const QString& directory, const QString& mask)
{
    const QStringList filters = nameFilters(mask);
    if (filters.isEmpty())
        return {};
    QDir dir(directory);
    // Without QDir::Hidden and QDir::System: no dot files, no FIFOs, sockets, devices or broken links.
    const QFileInfoList entries
        = dir.entryInfoList(filters, QDir::Files, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    QStringList names;
    for (const QFileInfo& entry : entries)
        if (entry.isFile())
            names << entry.fileName();
    return names;
}

void FileListBox::setDirectory(const QString& directory)
{
    if (directory == m_directory)
        return;
    m_directory = directory;
    read();
}

void FileListBox::setMask(const QString& mask)
{
    if (mask == m_mask)
        return;
    m_mask = mask;
    read();
}

void FileListBox::setFileEdit(QLineEdit* edit)
{
    m_fileEdit = edit;
    selectionToEdit();
}

void FileListBox::setItemHeight(int pixels)
{
    m_itemHeight = pixels;
    doItemsLayout();
}

void FileListBox::read()
{
    {
        const QSignalBlocker quiet(this);
        clear();
        addItems(matchingFiles(m_directory, m_mask));
        setCurrentRow(-1);
    }
    m_selected.clear();
    writeEdit(m_mask);
}

void FileListBox::selectionToEdit()
{
    const QList<QListWidgetItem*> selected = selectedItems();
    const QString text = selected.isEmpty() ? QString() : selected.first()->text();
    if (!selected.isEmpty() && text == m_selected)
        return;
    m_selected = text;
    writeEdit(selected.isEmpty() ? m_mask : text);
}

void FileListBox::writeEdit(const QString& text)
{
    if (!m_fileEdit)
        return;
    m_fileEdit->setText(text);
    m_fileEdit->selectAll();
}

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/widgets/FileListBox.h"

#include "platform/AwayFromGui.h"
#include "platform/FolderListing.h"
#include "platform/Platform.h"

#include <algorithm>
#include <QDir>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyledItemDelegate>

namespace {

// Lists the names of a folder that match a mask and mirrors the selection into an edit. A new
// directory or mask has the names read and filtered away from the GUI thread, then showNames()
// replaces the rows and writes the mask into the edit. addPendingNames() adds a first block at
// once and a timer brings the rest, with m_pending and m_pendingAt holding what is left. Selection
// changes go through selectionToEdit(), so a refill has to block the list's signals.
class RowHeightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The list passes itself as the delegate's parent, and the height comes from there; the
        // width stays as the base class gives it.
        if (const auto* list = qobject_cast<const FileListBox*>(parent()))
            size.setHeight(list->itemHeight());
        return size;
    }
};

// Masks as QDir takes them as name filters: wildcards, letter case aside.
QList<QRegularExpression> nameFilters(const QString& mask)
{
    // A mask of nothing but semicolons and blanks gives no filters, and matchingFiles() then drops
    // every name.
    QList<QRegularExpression> filters;
    for (const QString& part : mask.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString pattern = part.trimmed();
        if (pattern.isEmpty())
            continue;
        // The wildcard "*.*" stands for every file, names without a dot included.
        filters << QRegularExpression::fromWildcard(
            pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern, Qt::CaseInsensitive);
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
    // With an interval of 0 the timer fires once the event loop has handled what is waiting, so
    // input and painting get their turn between blocks.
    m_fillStep.setInterval(0);
    connect(&m_fillStep, &QTimer::timeout, this, &FileListBox::addPendingNames);
    read();
}

QStringList FileListBox::matchingFiles(const QString& directory, const QString& mask)
{
    return matchingFiles(platform().listFolder(directory, FolderAnswerMsecs), mask);
}

QStringList FileListBox::matchingFiles(const FolderListing& listing, const QString& mask)
{
    const QList<QRegularExpression> filters = nameFilters(mask);
    // Regular files only (links to them included): no dot files, no FIFOs, sockets,
    // devices or broken links.
    QStringList names = shownNames(listing, FolderEntry::Kind::File);
    // A name stays when at least one filter matches it whole: "*.txt" takes "NOTES.TXT" but not
    // "a.txt.bak".
    names.removeIf([&filters](const QString& name) {
        return std::none_of(filters.cbegin(), filters.cend(),
            [&name](const QRegularExpression& filter) { return filter.match(name).hasMatch(); });
    });
    return names;
}

void FileListBox::setDirectory(const QString& directory)
{
    if (directory == m_directory)
        return;
    m_directory = directory;
    read();
}

void FileListBox::setDirectory(const QString& directory, const FolderListing& listing)
{
    if (directory == m_directory)
        return;
    m_directory = directory;
    const QString mask = m_mask;
    showNames(awayFromGui([&listing, &mask] { return matchingFiles(listing, mask); }));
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
    // The view has to lay out its rows again to ask the delegate for the new height.
    doItemsLayout();
}

void FileListBox::read()
{
    // Read and sorted away from the application's thread: a folder may be large.
    const QString directory = m_directory;
    // The worker gets copies, so it reads none of the widget's fields from its own thread.
    const QString mask = m_mask;
    showNames(awayFromGui([&directory, &mask] { return matchingFiles(directory, mask); }));
}

void FileListBox::showNames(const QStringList& names)
{
    {
        // Without this, clearing the rows could run selectionToEdit() halfway through the refill.
        // The model is an object of its own, so the view still learns of the changes.
        const QSignalBlocker quiet(this);
        m_fillStep.stop();
        clear();
        m_pending = names;
        m_pendingAt = 0;
        addPendingNames();
        setCurrentRow(-1);
    }
    // Forgotten so that picking the same name after a new reading is written to the edit again.
    m_selected.clear();
    writeEdit(m_mask);
}

void FileListBox::addPendingNames()
{
    const QSignalBlocker quiet(this);
    // With 4500 names the blocks are 2000, 2000 and 500, and m_pendingAt goes to 2000, 4000 and
    // 4500.
    const qsizetype count = std::min(m_pending.size() - m_pendingAt, EntriesPerStep);
    addItems(m_pending.mid(m_pendingAt, count));
    m_pendingAt += count;
    if (m_pendingAt < m_pending.size()) {
        m_fillStep.start();
        return;
    }
    m_fillStep.stop();
    m_pending.clear();
    m_pendingAt = 0;
}

bool FileListBox::filling() const
{
    return m_pendingAt < m_pending.size();
}

void FileListBox::selectionToEdit()
{
    const QList<QListWidgetItem*> selected = selectedItems();
    const QString text = selected.isEmpty() ? QString() : selected.first()->text();
    // The same name again leaves the edit as it is; an empty selection is not skipped, so the mask
    // goes back in.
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

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/widgets/DirectoryListBox.h"

#include "platform/Application.h"
#include "platform/AwayFromGui.h"
#include "platform/Errors.h"
#include "platform/FolderListing.h"
#include "platform/Platform.h"
#include "platform/widgets/FileListBox.h"

#include <algorithm>
#include <cstring>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace {

constexpr int PathRole = Qt::UserRole;
constexpr int LevelRole = Qt::UserRole + 1;
// True for the entries of the path (open folders), false for the sub-directories.
constexpr int OpenRole = Qt::UserRole + 2;
constexpr int IndentPerLevel = 8;

// Draws each entry indented by its depth below the root, with an open or a closed folder.
// The folder pictures come from the icon theme, whose lookup and decoding cost more than
// the rest of the list: they are fetched at the first paint, not when the entries are
// made, so a list that is never shown never loads them. Once fetched they are drawn and
// measured as pictures held by the entries would be.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        fetchIcons(option.widget);
        QStyleOptionViewItem indented(option);
        indented.rect.setLeft(option.rect.left() + index.data(LevelRole).toInt() * IndentPerLevel);
        QStyledItemDelegate::paint(painter, indented, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.rwidth() += index.data(LevelRole).toInt() * IndentPerLevel;
        if (const auto* list = qobject_cast<const DirectoryListBox*>(parent()))
            size.setHeight(list->itemHeight());
        return size;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->features |= QStyleOptionViewItem::HasDecoration;
        if (!m_iconStyle || m_iconStyle != styleOf(option->widget))
            return;
        option->icon = index.data(OpenRole).toBool() ? m_open : m_closed;
        const QIcon::Mode mode = !(option->state & QStyle::State_Enabled) ? QIcon::Disabled
            : (option->state & QStyle::State_Selected)                    ? QIcon::Selected
                                                                          : QIcon::Normal;
        const QIcon::State state = (option->state & QStyle::State_Open) ? QIcon::On : QIcon::Off;
        option->decorationSize = option->icon.actualSize(option->decorationSize, mode, state);
    }

private:
    static const QStyle* styleOf(const QWidget* widget)
    {
        return widget ? widget->style() : QApplication::style();
    }

    // The style's folder pictures, fetched once per style.
    void fetchIcons(const QWidget* widget) const
    {
        const QStyle* style = styleOf(widget);
        if (style == m_iconStyle)
            return;
        m_iconStyle = style;
        m_open = style->standardIcon(QStyle::SP_DirOpenIcon, nullptr, widget);
        m_closed = style->standardIcon(QStyle::SP_DirIcon, nullptr, widget);
    }

    mutable const QStyle* m_iconStyle = nullptr;
    mutable QIcon m_open;
    mutable QIcon m_closed;
};

const char* const CannotOpen = QT_TRANSLATE_NOOP("DirectoryListBox", "Cannot open the directory \"%1\": %2");
const char* const NoAnswer = QT_TRANSLATE_NOOP("DirectoryListBox", "it does not answer");

// The system's reason in English, as standard error has it; glibc's strerror() speaks the
// user's language.
QString englishReason(int error)
{
#ifdef __GLIBC__
    if (const char* description = strerrordesc_np(error))
        return QString::fromLatin1(description);
#endif
    return QString::fromLocal8Bit(std::strerror(error));
}

// The error that stops entering a directory: shown in the user's language, English on
// standard error. The system's reason (strerror) is in the user's language in the box. The
// directory is named in the system's own form ("C:\Users" on Windows).
SolvaneError cannotOpen(const QString& directory, const QString& reason, const QString& englishReason)
{
    const QString shown = platform().directoryText(directory);
    return SolvaneError(QCoreApplication::translate("DirectoryListBox", CannotOpen).arg(shown, reason),
        QString::fromLatin1(CannotOpen).arg(shown, englishReason));
}

// A directory as read: its listing and its sub-directories as the list shows them.
struct DirectoryRead {
    FolderListing listing;
    QStringList subdirectories;
};

// Reads a directory, or raises the error that stops entering it. A directory on a file
// system that does not answer (a dead network share) is one that cannot be opened. The
// reading and sorting are done away from the application's thread: a folder of a
// hundred thousand entries takes a while.
DirectoryRead readDirectory(const QString& directory)
{
    DirectoryRead read = awayFromGui([&directory] {
        DirectoryRead read { platform().listFolder(directory, FolderAnswerMsecs), {} };
        read.subdirectories = shownNames(read.listing, FolderEntry::Kind::Directory);
        return read;
    });
    const FolderListing& listing = read.listing;
    if (listing.outcome == FolderListing::Outcome::NoAnswer)
        throw cannotOpen(directory, QCoreApplication::translate("DirectoryListBox", NoAnswer),
            QString::fromLatin1(NoAnswer));
    if (listing.outcome == FolderListing::Outcome::Failed)
        throw cannotOpen(
            directory, QString::fromLocal8Bit(std::strerror(listing.error)), englishReason(listing.error));
    return read;
}

// The root of an absolute directory text: a drive's root ("C:/") or "/".
QString rootOf(const QString& directory)
{
    if (directory.size() >= 3 && directory.at(0).isLetter() && directory.at(1) == QLatin1Char(':')
        && directory.at(2) == QLatin1Char('/'))
        return directory.left(3);
    return QStringLiteral("/");
}

}

DirectoryListBox::DirectoryListBox(QWidget* parent)
    : QListWidget(parent)
{
    setItemDelegate(new IndentDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    // Entering happens on a double click or Enter only, whatever the style says of single clicks.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_fillStep.setInterval(0);
    connect(&m_fillStep, &QTimer::timeout, this, &DirectoryListBox::addPendingEntries);
    const QString start = normalized(QDir::currentPath());
    try {
        const DirectoryRead read = readDirectory(start);
        m_directory = start;
        fill(read.subdirectories);
    } catch (const SolvaneError&) {
        m_directory = QDir::rootPath();
        fill({});
    }
}

QString DirectoryListBox::normalized(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

void DirectoryListBox::setDirectory(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString target = normalized(path);
    const DirectoryRead read = readDirectory(target);
    const bool changed = target != m_directory;
    m_directory = target;
    fill(read.subdirectories);
    if (!changed)
        return;
    if (m_fileList)
        m_fileList->setDirectory(m_directory, read.listing);
    Q_EMIT directoryChanged(m_directory);
}

void DirectoryListBox::setFileList(FileListBox* list)
{
    m_fileList = list;
    if (m_fileList)
        m_fileList->setDirectory(m_directory);
}

void DirectoryListBox::setItemHeight(int pixels)
{
    m_itemHeight = pixels;
    doItemsLayout();
}

namespace {

// An entry of the list: its data set before it joins the list, where each change of it
// would be announced to the view (a hundred times the cost of the entry).
QListWidgetItem* newEntry(bool open, const QString& text, const QString& path, int level)
{
    auto* item = new QListWidgetItem(text);
    item->setData(PathRole, path);
    item->setData(LevelRole, level);
    item->setData(OpenRole, open);
    return item;
}

}

void DirectoryListBox::fill(const QStringList& subdirectories)
{
    m_fillStep.stop();
    m_pending.clear();
    clear();

    // The root is "/", or a drive's root such as "C:/" where the system has drives.
    const QString root = rootOf(m_directory);
    addItem(newEntry(true, platform().directoryText(root), root, 0));
    QString path = root;
    int level = 0;
    for (const QString& part : m_directory.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        path += part;
        addItem(newEntry(true, part, path, ++level));
    }
    QListWidgetItem* current = item(count() - 1);
    m_pending = subdirectories;
    m_pendingAt = 0;
    m_pendingLevel = level + 1;
    addPendingEntries();
    setCurrentItem(current);
    scrollToItem(current);
}

void DirectoryListBox::addPendingEntries()
{
    const QString prefix
        = m_directory.endsWith(QLatin1Char('/')) ? m_directory : m_directory + QLatin1Char('/');
    const qsizetype end = std::min(m_pending.size(), m_pendingAt + EntriesPerStep);
    for (; m_pendingAt < end; ++m_pendingAt) {
        const QString& name = m_pending.at(m_pendingAt);
        addItem(newEntry(false, name, prefix + name, m_pendingLevel));
    }
    if (m_pendingAt < m_pending.size()) {
        m_fillStep.start();
        return;
    }
    m_fillStep.stop();
    m_pending.clear();
    m_pendingAt = 0;
}

bool DirectoryListBox::filling() const
{
    return m_pendingAt < m_pending.size();
}

void DirectoryListBox::openEntry(QListWidgetItem* item)
{
    if (!item)
        return;
    const QString path = item->data(PathRole).toString();
    try {
        setDirectory(path);
    } catch (...) {
        reportCurrentException();
    }
}

void DirectoryListBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        openEntry(currentItem());
        return;
    }
    QListWidget::keyPressEvent(event);
}

void DirectoryListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListWidgetItem* hit = itemAt(event->position().toPoint());
    if (hit && event->button() == Qt::LeftButton) {
        openEntry(hit);
        return;
    }
    QListWidget::mouseDoubleClickEvent(event);
}

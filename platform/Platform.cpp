// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/Platform.h"

#include <cerrno>
#include <dirent.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The platform behind platform(): the real one, until a test replaces it.
std::unique_ptr<Platform>& current()
{
    static std::unique_ptr<Platform> instance = makeNativePlatform();
    return instance;
}

}

Platform& platform()
{
    return *current();
}

std::unique_ptr<Platform> setPlatform(std::unique_ptr<Platform> replacement)
{
    std::unique_ptr<Platform> previous = std::move(current());
    current() = std::move(replacement);
    return previous;
}

FolderListing Platform::listFolder(const QString& directory, int msecs) const
{
    Q_UNUSED(msecs);
    return listFolderInPlace(directory);
}

std::optional<QList<FileContents>> Platform::readRegularFiles(
    const QStringList& paths, qint64 maxBytes, int msecs) const
{
    Q_UNUSED(msecs);
    return readFileRangesInPlace(paths, QList<QList<FileRange>>(paths.size(), { { 0, maxBytes } }));
}

std::optional<QList<FileContents>> Platform::readFileRanges(
    const QStringList& paths, const QList<QList<FileRange>>& ranges, int msecs) const
{
    Q_UNUSED(msecs);
    return readFileRangesInPlace(paths, ranges);
}

FolderListing Platform::listFolderInPlace(const QString& directory)
{
    FolderListing listing;
    const QFileInfo folder(directory);
    if (!folder.isDir()) {
        listing.outcome = FolderListing::Outcome::Failed;
        listing.error = folder.exists() ? ENOTDIR : ENOENT;
        return listing;
    }
    // QDir does not say why a folder cannot be read; the system does.
    DIR* handle = ::opendir(QFile::encodeName(directory).constData());
    if (!handle) {
        listing.outcome = FolderListing::Outcome::Failed;
        listing.error = errno;
        return listing;
    }
    ::closedir(handle);
    // What the system's own filters let through as folders and as files (without hidden
    // and system files); the rest is not listed.
    const QDir dir(directory);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted))
        if (entry.isDir())
            listing.entries.append({ entry.fileName(), FolderEntry::Kind::Directory });
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files, QDir::Unsorted))
        if (entry.isFile())
            listing.entries.append({ entry.fileName(), FolderEntry::Kind::File });
    return listing;
}

QList<FileContents> Platform::readFileRangesInPlace(
    const QStringList& paths, const QList<QList<FileRange>>& ranges)
{
    QList<FileContents> files;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        QFile file(paths.at(i));
        // A pipe or a device would block or never end: only regular files are opened.
        if (!QFileInfo(paths.at(i)).isFile() || !file.open(QIODevice::ReadOnly))
            break;
        FileContents contents { {}, file.size() };
        for (const FileRange& range : ranges.value(i))
            if (file.seek(range.offset))
                contents.bytes += file.read(range.length);
        files.append(contents);
    }
    return files;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/windows/WindowsPlatform.h"

#include "platform/AwayFromGui.h"

#include <QDir>
#include <QMutex>
#include <QSet>
#include <vector>
#include <windows.h>

namespace {

// The share ("//server/share") or drive ("C:") a path lies on, in one letter case.
QString volumeOf(const QString& path)
{
    const QString slashed = QDir::fromNativeSeparators(path);
    if (!slashed.startsWith(QLatin1String("//")))
        return slashed.left(2).toUpper();
    // The server's and the share's names, "//server/share".
    const qsizetype server = slashed.indexOf(QLatin1Char('/'), 2);
    const qsizetype share = server < 0 ? -1 : slashed.indexOf(QLatin1Char('/'), server + 1);
    return (share < 0 ? slashed : slashed.left(share)).toLower();
}

// The shares and drives of reads that outlived their wait and have not answered yet.
struct Unanswered {
    QMutex mutex;
    QSet<QString> volumes;
};

Unanswered& unanswered()
{
    static Unanswered* const instance = new Unanswered;
    return *instance;
}

// Runs a read (owning what it uses) of the paths away from the caller, waiting for it
// msecs at most. While a read of one of their shares or drives has not answered, none is
// tried: a dead share would otherwise gather a blocked thread at every look.
template <typename Read>
auto readWithin(const QStringList& paths, int msecs, Read read) -> std::optional<decltype(read())>
{
    QSet<QString> volumes;
    for (const QString& path : paths)
        volumes.insert(volumeOf(path));
    {
        QMutexLocker lock(&unanswered().mutex);
        if (volumes.intersects(unanswered().volumes))
            return std::nullopt;
    }
    struct State {
        bool done = false;
        bool abandoned = false;
    };
    const auto state = std::make_shared<State>();
    auto result = awayWithin(msecs, [state, volumes, read = std::move(read)] {
        auto result = read();
        QMutexLocker lock(&unanswered().mutex);
        state->done = true;
        if (state->abandoned)
            unanswered().volumes.subtract(volumes);
        return result;
    });
    if (!result) {
        QMutexLocker lock(&unanswered().mutex);
        if (!state->done) {
            state->abandoned = true;
            unanswered().volumes.unite(volumes);
        }
    }
    return result;
}

// The label of a drive's volume; empty where none can be read. No error box for a drive
// without a medium.
QString volumeLabel(const std::wstring& root)
{
    DWORD previousMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previousMode);
    wchar_t label[MAX_PATH + 1] = {};
    QString name;
    if (GetVolumeInformationW(root.c_str(), label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0))
        name = QString::fromWCharArray(label);
    SetThreadErrorMode(previousMode, nullptr);
    return name;
}

}

QString WindowsPlatform::defaultProgramDirectory() const
{
    return QStringLiteral("c:\\");
}

QString WindowsPlatform::directoryText(const QString& directory) const
{
    return QDir::toNativeSeparators(directory);
}

// Every drive letter the system has, in its order, with the volume's label where one can
// be read: a drive without a medium (an empty card reader) or a network drive whose
// server does not answer is listed without a label.
QList<Drive> WindowsPlatform::mountedDrives() const
{
    QList<Drive> drives;
    const DWORD needed = GetLogicalDriveStringsW(0, nullptr);
    if (needed == 0)
        return drives;
    std::vector<wchar_t> buffer(needed + 1);
    const DWORD length = GetLogicalDriveStringsW(DWORD(buffer.size()), buffer.data());
    if (length == 0 || length > buffer.size())
        return drives;
    // The drives' roots, such as "C:\", one after the other, each ending in a zero.
    for (const wchar_t* root = buffer.data(); *root; root += wcslen(root) + 1) {
        const std::wstring path(root);
        const QString shown = QDir::fromNativeSeparators(QString::fromWCharArray(root)).toUpper();
        QString label;
        if (GetDriveTypeW(root) == DRIVE_REMOTE)
            label = readWithin({ shown }, FolderAnswerMsecs, [path] {
                return volumeLabel(path);
            }).value_or(QString());
        else
            label = volumeLabel(path);
        drives.append({ shown, label });
    }
    return drives;
}

FolderListing WindowsPlatform::listFolder(const QString& directory, int msecs) const
{
    if (std::optional<FolderListing> listing
        = readWithin({ directory }, msecs, [directory] { return listFolderInPlace(directory); }))
        return *listing;
    FolderListing listing;
    listing.outcome = FolderListing::Outcome::NoAnswer;
    return listing;
}

std::optional<QList<FileContents>> WindowsPlatform::readRegularFiles(
    const QStringList& paths, qint64 maxBytes, int msecs) const
{
    return readFileRanges(paths, QList<QList<FileRange>>(paths.size(), { { 0, maxBytes } }), msecs);
}

std::optional<QList<FileContents>> WindowsPlatform::readFileRanges(
    const QStringList& paths, const QList<QList<FileRange>>& ranges, int msecs) const
{
    return readWithin(paths, msecs, [paths, ranges] { return readFileRangesInPlace(paths, ranges); });
}

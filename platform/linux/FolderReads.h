// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "platform/FolderListing.h"

#include <optional>
#include <QList>
#include <QStringList>

// Reads of the folders and files a user names, which a file system that does not answer
// (a dead network share, a hung FUSE mount) cannot hold. A thread that waits there cannot
// be ended, and keeps its whole process, with its instance lock, from ending.
//
// What lies on mounts that cannot hang (by the mount's type in /proc/self/mountinfo, with
// links followed only over such mounts) is read in place, at no extra cost. Anything else
// is read by a short-lived child process that writes back what it found; the caller waits
// for it at most msecs, and on the application's thread runs the event loop meanwhile
// (without user input), so the clock goes on. A child that has not answered by then is
// killed and left behind: it ends once its file system answers, and until then its mount
// counts as one that does not answer, without another child.

enum class ReadPlace {
    // In place where the mounts allow it, else in a child.
    Safest,
    // In a child, whatever the mounts.
    Child
};

// Whether looking at the path (absolute) cannot hang: every component, links followed, on
// a mount that cannot hang, by the mounts now.
bool pathCannotHang(const QString& path);

FolderListing listFolder(const QString& directory, int msecs, ReadPlace place = ReadPlace::Safest);

std::optional<QList<FileContents>> readRegularFiles(
    const QStringList& paths, qint64 maxBytes, int msecs, ReadPlace place = ReadPlace::Safest);

// The same, reading of each file only its ranges (paths[i] its ranges[i]).
std::optional<QList<FileContents>> readFileRanges(const QStringList& paths,
    const QList<QList<FileRange>>& ranges, int msecs, ReadPlace place = ReadPlace::Safest);

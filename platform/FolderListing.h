// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// An entry of a folder: its name and what it is, a link taken as what it leads to.
struct FolderEntry {
    enum class Kind {
        Directory,
        File,
        // Anything else: a device, a FIFO, a socket, a broken link.
        Other
    };
    QString name;
    Kind kind = Kind::Other;
    // Left out of the lists: a dot name, or what the system marks hidden.
    bool hidden = false;
};

// What reading a folder gave: its entries ("." and ".." left out), or why there are none.
struct FolderListing {
    enum class Outcome { Read, Failed, NoAnswer };
    Outcome outcome = Outcome::Read;
    // The system's error number when the folder could not be opened.
    int error = 0;
    QList<FolderEntry> entries;
};

// A part of a file: length bytes from offset.
struct FileRange {
    qint64 offset = 0;
    qint64 length = 0;
};

// The first bytes of a regular file (or the bytes of its ranges, one after the other) and
// its size.
struct FileContents {
    QByteArray bytes;
    qint64 size = 0;
};

// How long the file-choosing controls wait for a folder before they take it for one that
// does not answer (a dead network share).
inline constexpr int FolderAnswerMsecs = 1000;

// The names of the entries of a kind, hidden ones left out, sorted as the
// file-choosing controls show them: by name, letter case aside, in the user's locale.
QStringList shownNames(const FolderListing& listing, FolderEntry::Kind kind);

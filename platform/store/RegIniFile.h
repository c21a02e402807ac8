// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <ctime>
#include <memory>
#include <optional>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The per-user settings store: sections of named text values in the file
// $XDG_CONFIG_HOME/<name> (~/.config/<name> when the variable is unset).
// Names compare without regard to letter case and keep the case first written;
// every read sees the file as it is now, every write is on disk when the call returns,
// reads write nothing. The file is parsed again only when its stat shows a change.
class TRegIniFile {
public:
    // Creates the file (empty) and its directory when missing; reports nothing when that fails.
    explicit TRegIniFile(const QString& name);

    // The stored text; the default when the section or value is missing.
    // Raises StoreError "Invalid data type for '<key>'" when the stored text cannot be read.
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;

    // The stored whole-number text as a number; the default when missing or not a whole number.
    qint32 ReadInteger(const QString& section, const QString& key, qint32 defaultValue) const;

    // Stores the text. Raises StoreError "Failed to create key <section>" when a missing
    // section cannot be created, "Failed to set data for '<key>'" on every other failure.
    void WriteString(const QString& section, const QString& key, const QString& value);

    // Stores the decimal text of the number, as WriteString.
    void WriteInteger(const QString& section, const QString& key, qint32 value);

    // Raises StoreError naming the store's file and why, when the file is there but is not
    // read (larger than the limit, not a regular file, not readable, UTF-16 text): every
    // value then reads as missing and no write changes the file.
    void checkReadable() const;

    // Empty when there is no home directory for the store.
    QString fileName() const { return m_fileName; }

private:
    // The file's last parse; it reads and parses the file again when the file has changed.
    struct Cache;

    // The stored text, none when missing; raises the invalid data type error when unreadable.
    std::optional<QString> readValue(const QString& section, const QString& key) const;
    // The file that writes replace: the store file, or the target of a link in its place.
    QString targetFileName() const;

    QString m_fileName;
    std::shared_ptr<Cache> m_cache; // shared by copies of the object
};

// A seam for tests at the store's file operations. The program never sets a hook.
namespace StoreFileFaults {
// Asked before every file system call that a read or a write makes, with the call's name:
// 0 runs the call, a positive errno makes it fail with that errno, and Skip leaves out a
// "lock flock" as if it had succeeded, so the write runs without the lock.
constexpr int Skip = -1;
using Hook = int (*)(const char* operation);
void setHook(Hook hook);
// When set, a write hands the file's new bytes to this in place of the atomic replacement
// through a temporary file; it answers whether they were written.
using Replace = bool (*)(const QString& file, QByteArrayView bytes);
void setReplace(Replace replace);
// When set, the wall clock by which a store judges whether its file has been left alone
// long enough that an unchanged stat shows unchanged content.
using Clock = timespec (*)();
void setClock(Clock clock);
// How many times the stores of this process have parsed a file's text.
quint64 parseCount();
}

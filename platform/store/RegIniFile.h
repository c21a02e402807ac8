// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <memory>
#include <optional>
#include <QString>

class StoreError;

// The per-user settings store: sections of named text values, kept by the system's own
// means: on Linux in the file $XDG_CONFIG_HOME/<name> (platform/linux/FileIniFile.cpp),
// on Windows in the registry key HKEY_CURRENT_USER\<name> (platform/windows/
// RegistryIniFile.cpp). Names compare without regard to letter case and keep the case
// first written; every read sees the store as it is now, every write is in the store when
// the call returns, reads write nothing. What the two must do alike, tst_storecontract
// checks against each.
class TRegIniFile {
public:
    // Creates the file (empty) and its directory, or the key, when missing; reports nothing
    // when that fails.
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
    // value then reads as missing and no write changes the file. The registry key is read
    // as it is, whatever it holds.
    void checkReadable() const;

    // The store file, empty when there is no home directory for it; on Windows the key's
    // name below HKEY_CURRENT_USER.
    QString fileName() const { return m_fileName; }

private:
    // The file store's last parse of its file (the registry store keeps nothing).
    struct Cache;

    // Each store's own read: the stored text, none when missing; raises invalidDataType
    // when the value is there but is not a text.
    std::optional<QString> readValue(const QString& section, const QString& key) const;

    // The errors both stores raise.
    static StoreError invalidDataType(const QString& key);
    static StoreError failedToCreateKey(const QString& section);
    static StoreError failedToSetData(const QString& key);

    QString m_fileName;
    std::shared_ptr<Cache> m_cache; // shared by copies of the object
};

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <memory>
#include <QString>
#include <QStringList>

// A fresh, empty settings store of the system's own kind for one test, and the access
// below TRegIniFile that the store's shared checks need: on Linux a file in a temporary
// XDG_CONFIG_HOME, on Windows a key of its own under HKEY_CURRENT_USER, removed again.
// Named, it is the store of that name (the program's own, for the window tests): on
// Windows that key is emptied before and removed after.
class StoreRoom {
public:
    StoreRoom();
    explicit StoreRoom(const QString& name);
    ~StoreRoom();
    StoreRoom(const StoreRoom&) = delete;
    StoreRoom& operator=(const StoreRoom&) = delete;

    // The name to open TRegIniFile on.
    QString name() const;
    // Whether the store's root (the file, the key) exists.
    bool exists() const;
    // Whether the store holds a section of this name, in any letter case.
    bool hasSection(const QString& section) const;
    // Every section and every value's name as stored ("Section", "Section/key"), sorted:
    // the spelling each keeps.
    QStringList names() const;
    // Removes the store's root (the file, the key) below a store that is open.
    void remove() const;
    // The kinds of value that are there but cannot be read as a text: on Linux broken lines
    // of the file, on Windows values of other registry types.
    static QStringList unreadableKinds();
    // Puts a value of one of those kinds.
    void putUnreadable(const QString& section, const QString& key, const QString& kind) const;
    // Everything the store holds, as one text, to see that reads changed nothing: on Linux
    // the store directory's entries with their sizes and the file's text.
    QString dump() const;

private:
    struct Data;
    std::unique_ptr<Data> m_data;
};

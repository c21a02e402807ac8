// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <memory>
#include <QString>

// A fresh, empty settings store of the system's own kind for one test, and the access
// below TRegIniFile that the store's shared checks need: on Linux a file in a temporary
// XDG_CONFIG_HOME, on Windows a key of its own under HKEY_CURRENT_USER, removed again.
class StoreRoom {
public:
    StoreRoom();
    ~StoreRoom();
    StoreRoom(const StoreRoom&) = delete;
    StoreRoom& operator=(const StoreRoom&) = delete;

    // The name to open TRegIniFile on.
    QString name() const;
    // Whether the store's root (the file, the key) exists.
    bool exists() const;
    // Whether the store holds a section of this name, in any letter case.
    bool hasSection(const QString& section) const;
    // Puts a value that is there but cannot be read as a text: on Linux a broken quoted
    // string, on Windows a value of another registry type.
    void putUnreadable(const QString& section, const QString& key) const;
    // Everything the store holds, as one text, to see that reads changed nothing.
    QString dump() const;

private:
    struct Data;
    std::unique_ptr<Data> m_data;
};

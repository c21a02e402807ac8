// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "platform/store/RegIniFile.h"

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
    // Writes a value through the store's own interface, as the program does: how a test
    // prepares its store on either system.
    void write(const QString& section, const QString& key, const QString& value) const
    {
        TRegIniFile(name()).WriteString(section, key, value);
    }
    // Puts the values in order: "section/key=value" written as write() does, "section/key"
    // alone a value that cannot be read (putUnreadable, of the usual kind).
    void write(const QStringList& values) const
    {
        for (const QString& entry : values) {
            const qsizetype slash = entry.indexOf(QLatin1Char('/'));
            const qsizetype equals = entry.indexOf(QLatin1Char('='), slash);
            const QString section = entry.left(slash);
            if (equals < 0)
                putUnreadable(section, entry.mid(slash + 1), unreadableKinds().constFirst());
            else
                write(section, entry.mid(slash + 1, equals - slash - 1), entry.mid(equals + 1));
        }
    }
    // Reads a value back the same way; the default when it is missing.
    QString read(const QString& section, const QString& key, const QString& defaultValue = QString()) const
    {
        return TRegIniFile(name()).ReadString(section, key, defaultValue);
    }
    // Every section and every value's name as stored ("Section", "Section/key"), sorted:
    // the spelling each keeps.
    QStringList names() const;
    // Removes the store's root (the file, the key) below a store that is open.
    void remove() const;
    // The kinds of value that are there but cannot be read as a text, the usual one first:
    // on Linux broken lines of the file, on Windows values of other registry types.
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

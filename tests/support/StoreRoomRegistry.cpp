// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "StoreRoom.h"

#include <QCoreApplication>
#include <QList>
#include <QStringList>
#include <windows.h>

namespace {

// The result is a temporary, so its c_str() may be used only within the same full expression, as
// the calls below do.
std::wstring wide(const QString& text)
{
    return text.toStdWString();
}

// Numbers the rooms of this process. With the process id it keeps apart the keys of test programs
// that run side by side: the second room of process 4242 is solvane-test-4242-2.ini.
int nextRoom = 0;

// The names of a key's sub-keys and values with their types and data, depth first.
void dumpKey(HKEY key, const QString& path, QStringList& out)
{
    for (DWORD i = 0;; ++i) {
        wchar_t name[16384];
        // Set anew for each value, because the call replaces the room given with the length found.
        // 16384 holds the longest value name, 16383 characters, and its terminator.
        DWORD nameLength = 16384;
        DWORD type = 0;
        BYTE data[4096];
        DWORD size = sizeof data;
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS)
            break;
        // The data is written in hex, so that values of every type can be compared as text: a
        // REG_DWORD of 7 named Key in Section gives "\Section Key 4 07000000".
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(path, QString::fromWCharArray(name, int(nameLength)))
                   .arg(type)
                   .arg(QString::fromLatin1(QByteArray(reinterpret_cast<char*>(data), int(size)).toHex()));
    }
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLength = 256;
        if (RegEnumKeyExW(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        const QString sub = QString::fromWCharArray(name, int(nameLength));
        // The sub-key gets a line before its contents, so one that is empty or cannot be opened
        // still shows.
        out << path + QLatin1Char('\\') + sub;
        HKEY child = nullptr;
        if (RegOpenKeyExW(key, name, 0, KEY_READ, &child) == ERROR_SUCCESS) {
            dumpKey(child, path + QLatin1Char('\\') + sub, out);
            RegCloseKey(child);
        }
    }
}

}

struct StoreRoom::Data {
    QString name;
};

StoreRoom::StoreRoom()
    : StoreRoom(
        QStringLiteral("solvane-test-%1-%2.ini").arg(QCoreApplication::applicationPid()).arg(++nextRoom))
{
}

StoreRoom::StoreRoom(const QString& name)
    : m_data(std::make_unique<Data>())
{
    m_data->name = name;
    // Clears what an earlier run may have left under this name. No key is created here, so
    // exists() is false until something is written.
    remove();
}

StoreRoom::~StoreRoom()
{
    remove();
}

QString StoreRoom::name() const
{
    return m_data->name;
}

bool StoreRoom::exists() const
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, wide(m_data->name).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

bool StoreRoom::hasSection(const QString& section) const
{
    HKEY key = nullptr;
    // The registry ignores letter case in key names, so opening the key is enough to find a
    // section in any spelling.
    if (RegOpenKeyExW(
            HKEY_CURRENT_USER, wide(m_data->name + QLatin1Char('\\') + section).c_str(), 0, KEY_READ, &key)
        != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

QStringList StoreRoom::names() const
{
    QStringList names;
    HKEY root = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, wide(m_data->name).c_str(), 0, KEY_READ, &root) != ERROR_SUCCESS)
        return names;
    // Sections are the direct sub-keys of the root; values in the root itself are not listed.
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLength = 256;
        if (RegEnumKeyExW(root, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        const QString section = QString::fromWCharArray(name, int(nameLength));
        names << section;
        HKEY sectionKey = nullptr;
        // A section that cannot be opened keeps its own name in the list, without values.
        if (RegOpenKeyExW(root, name, 0, KEY_READ, &sectionKey) != ERROR_SUCCESS)
            continue;
        for (DWORD v = 0;; ++v) {
            wchar_t valueName[16384];
            DWORD valueLength = 16384;
            // Type and data are not asked for, so a value is listed whatever it holds, those of
            // putUnreadable() included.
            if (RegEnumValueW(sectionKey, v, valueName, &valueLength, nullptr, nullptr, nullptr, nullptr)
                != ERROR_SUCCESS)
                break;
            names << section + QLatin1Char('/') + QString::fromWCharArray(valueName, int(valueLength));
        }
        RegCloseKey(sectionKey);
    }
    RegCloseKey(root);
    names.sort();
    return names;
}

void StoreRoom::remove() const
{
    // The tree goes first, since RegDeleteKeyW refuses a key that has sub-keys. The results are
    // ignored: with no key there, nothing is left to do.
    RegDeleteTreeW(HKEY_CURRENT_USER, wide(m_data->name).c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, wide(m_data->name).c_str());
}

namespace {

struct RawValue {
    QString kind;
    DWORD type;
    QByteArray data;
};

// Values of the registry types other than the two texts, the usual one first.
const QList<RawValue>& unreadableValues()
{
    // The lengths are given because the data holds zero bytes, where a QByteArray made from a
    // plain literal would end: the REG_DWORD would have 1 byte instead of 4.
    static const QList<RawValue> values {
        { QStringLiteral("REG_DWORD"), REG_DWORD, QByteArray("\x07\0\0\0", 4) },
        { QStringLiteral("REG_QWORD"), REG_QWORD, QByteArray(8, '\0') },
        { QStringLiteral("REG_BINARY"), REG_BINARY, QByteArray("7\0", 2) },
        { QStringLiteral("REG_MULTI_SZ"), REG_MULTI_SZ, QByteArray("7\0\0\0\0\0", 6) },
        { QStringLiteral("REG_NONE"), REG_NONE, QByteArray() },
    };
    return values;
}

}

QStringList StoreRoom::unreadableKinds()
{
    QStringList kinds;
    for (const RawValue& value : unreadableValues())
        kinds << value.kind;
    return kinds;
}

void StoreRoom::putUnreadable(const QString& section, const QString& key, const QString& kind) const
{
    // The kinds are listed in the order of the values, so the index fits both lists.
    const qsizetype index = unreadableKinds().indexOf(kind);
    Q_ASSERT(index >= 0);
    const RawValue& value = unreadableValues().at(index);
    HKEY sectionKey = nullptr;
    // Opens the section or creates it together with a missing root, so this works on an empty
    // store too.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, wide(m_data->name + QLatin1Char('\\') + section).c_str(), 0,
            nullptr, 0, KEY_SET_VALUE, nullptr, &sectionKey, nullptr)
        != ERROR_SUCCESS)
        return;
    RegSetValueExW(sectionKey, wide(key).c_str(), 0, value.type,
        reinterpret_cast<const BYTE*>(value.data.constData()), DWORD(value.data.size()));
    RegCloseKey(sectionKey);
}

QString StoreRoom::dump() const
{
    HKEY key = nullptr;
    // Tells a missing key from an empty one, whose dump is an empty text.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, wide(m_data->name).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return QStringLiteral("<no key>");
    QStringList out;
    // The path starts empty, so the room's own name is not in the text.
    dumpKey(key, QString(), out);
    RegCloseKey(key);
    return out.join(QLatin1Char('\n'));
}

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "StoreRoom.h"

#include <QCoreApplication>
#include <QStringList>
#include <windows.h>

namespace {

std::wstring wide(const QString& text)
{
    return text.toStdWString();
}

int nextRoom = 0;

// The names of a key's sub-keys and values with their types and data, depth first.
void dumpKey(HKEY key, const QString& path, QStringList& out)
{
    for (DWORD i = 0;; ++i) {
        wchar_t name[16384];
        DWORD nameLength = 16384;
        DWORD type = 0;
        BYTE data[4096];
        DWORD size = sizeof data;
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS)
            break;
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
    : m_data(std::make_unique<Data>())
{
    m_data->name
        = QStringLiteral("solvane-test-%1-%2.ini").arg(QCoreApplication::applicationPid()).arg(++nextRoom);
    RegDeleteTreeW(HKEY_CURRENT_USER, wide(m_data->name).c_str());
}

StoreRoom::~StoreRoom()
{
    RegDeleteTreeW(HKEY_CURRENT_USER, wide(m_data->name).c_str());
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
    if (RegOpenKeyExW(
            HKEY_CURRENT_USER, wide(m_data->name + QLatin1Char('\\') + section).c_str(), 0, KEY_READ, &key)
        != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

void StoreRoom::putUnreadable(const QString& section, const QString& key) const
{
    HKEY sectionKey = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, wide(m_data->name + QLatin1Char('\\') + section).c_str(), 0,
            nullptr, 0, KEY_SET_VALUE, nullptr, &sectionKey, nullptr)
        != ERROR_SUCCESS)
        return;
    const DWORD number = 7;
    RegSetValueExW(
        sectionKey, wide(key).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    RegCloseKey(sectionKey);
}

QString StoreRoom::dump() const
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, wide(m_data->name).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return QStringLiteral("<no key>");
    QStringList out;
    dumpKey(key, QString(), out);
    RegCloseKey(key);
    return out.join(QLatin1Char('\n'));
}

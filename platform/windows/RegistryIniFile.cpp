// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/store/RegIniFile.h"

#include "platform/Errors.h"

#include <string>
#include <vector>
#include <windows.h>

// The store as the registry holds it: the key HKEY_CURRENT_USER\<name>, one sub-key per
// section, REG_SZ values. The registry compares names without regard to letter case and
// keeps the case first written; every call opens its key afresh and closes it again, so
// nothing is cached, and a value set is in the registry when the call returns. The wide
// functions keep every character, where the ANSI ones would lose what the code page lacks.

namespace {

std::wstring wide(const QString& text)
{
    return text.toStdWString();
}

std::wstring sectionPath(const QString& root, const QString& section)
{
    return wide(root + QLatin1Char('\\') + section);
}

// Closes an open key at the end of its scope.
class OpenKey {
public:
    OpenKey() = default;
    ~OpenKey()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    HKEY* out() { return &m_key; }
    HKEY get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

}

TRegIniFile::TRegIniFile(const QString& name)
    : m_fileName(name)
{
    OpenKey root;
    RegCreateKeyExW(HKEY_CURRENT_USER, wide(name).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
        KEY_ALL_ACCESS, nullptr, root.out(), nullptr);
}

std::optional<QString> TRegIniFile::readValue(const QString& section, const QString& key) const
{
    OpenKey sectionKey;
    if (RegOpenKeyExW(
            HKEY_CURRENT_USER, sectionPath(m_fileName, section).c_str(), 0, KEY_QUERY_VALUE, sectionKey.out())
        != ERROR_SUCCESS)
        return std::nullopt;
    const std::wstring name = wide(key);
    DWORD type = REG_NONE;
    DWORD size = 0;
    LSTATUS result = RegQueryValueExW(sectionKey.get(), name.c_str(), nullptr, &type, nullptr, &size);
    std::vector<BYTE> data;
    // The value may grow between the two calls (another copy writing it): ask again.
    while (result == ERROR_SUCCESS || result == ERROR_MORE_DATA) {
        data.resize(size);
        result = RegQueryValueExW(sectionKey.get(), name.c_str(), nullptr, &type, data.data(), &size);
        if (result == ERROR_SUCCESS) {
            data.resize(size);
            break;
        }
    }
    if (result != ERROR_SUCCESS)
        return std::nullopt;
    // REG_EXPAND_SZ is read as it stands: nothing in it is expanded.
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        throw invalidDataType(key);
    qsizetype length = qsizetype(data.size() / sizeof(wchar_t));
    const auto* characters = reinterpret_cast<const QChar*>(data.data());
    // The terminating zero is not part of the text; a value written without one is kept whole.
    if (length > 0 && characters[length - 1].isNull())
        --length;
    // Taken as it stands: QString::fromUtf16 would drop a byte order mark at its start.
    return QString(characters, length);
}

// The registry key is read as it is, whatever it holds.
void TRegIniFile::checkReadable() const { }

void TRegIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    OpenKey sectionKey;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, sectionPath(m_fileName, section).c_str(), 0, nullptr,
            REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, sectionKey.out(), nullptr)
        != ERROR_SUCCESS)
        throw failedToCreateKey(section);
    const std::wstring data = wide(value);
    const DWORD bytes = DWORD((data.size() + 1) * sizeof(wchar_t));
    if (RegSetValueExW(sectionKey.get(), wide(key).c_str(), 0, REG_SZ,
            reinterpret_cast<const BYTE*>(data.c_str()), bytes)
        != ERROR_SUCCESS)
        throw failedToSetData(key);
}

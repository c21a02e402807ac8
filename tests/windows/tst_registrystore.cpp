// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

// What only the registry store has: registry types, the stored form of a value, the
// errors of the registry's limits. The rest of its contract is tst_storecontract's, the
// values of the other registry types among its unreadable kinds (StoreRoomRegistry.cpp).
#include "platform/Errors.h"
#include "platform/store/RegIniFile.h"

#include "support/StoreRoom.h"

#include <memory>
#include <QTest>
#include <windows.h>

namespace {

// Checks TRegIniFile against the raw registry in both directions: what the store writes is read
// back with Win32 calls, and values planted by putRaw are read through the store. Both sides meet
// under the key named by the StoreRoom, below HKEY_CURRENT_USER, and init and cleanup give every
// test a room of its own. Refused writes are compared by the message that storeErrorOf takes from
// the StoreError.
template <typename Call> QString storeErrorOf(Call call)
{
    try {
        call();
    } catch (const StoreError& e) {
        return e.message();
    }
    // A null text means that nothing was raised, which cannot equal the messages expected below.
    return QString();
}

std::wstring sectionPath(const StoreRoom& room, const QString& section)
{
    return (room.name() + QLatin1Char('\\') + section).toStdWString();
}

// Stores the bytes exactly as given, creating the section's key if needed, so a test can plant
// forms the store itself would not write. No terminator is added: the caller decides whether the
// data has one. A failed QCOMPARE here leaves just this helper, and the calling test goes on.
void putRaw(
    const StoreRoom& room, const QString& section, const QString& key, DWORD type, const QByteArray& data)
{
    HKEY h = nullptr;
    QCOMPARE(RegCreateKeyExW(HKEY_CURRENT_USER, sectionPath(room, section).c_str(), 0, nullptr, 0,
                 KEY_SET_VALUE, nullptr, &h, nullptr),
        LSTATUS(ERROR_SUCCESS));
    QCOMPARE(RegSetValueExW(h, key.toStdWString().c_str(), 0, type,
                 reinterpret_cast<const BYTE*>(data.constData()), DWORD(data.size())),
        LSTATUS(ERROR_SUCCESS));
    RegCloseKey(h);
}

QByteArray utf16z(const QString& text)
{
    const std::wstring w = text.toStdWString();
    // The + 1 takes in the terminator: "$78" gives 4 units of 2 bytes, so 8 bytes. QByteArray
    // copies them, so the local string may go.
    return QByteArray(reinterpret_cast<const char*>(w.c_str()), int((w.size() + 1) * sizeof(wchar_t)));
}

}

class TestRegistryStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test, and cleanup after it even when the test failed, so no test sees
    // another's keys.
    void init() { m_room = std::make_unique<StoreRoom>(); }
    void cleanup() { m_room.reset(); }

    void writesAZeroTerminatedText();
    void expandableTextIsReadUnexpanded();
    void textWithoutTerminatorIsKeptWhole();
    void refusedWritesRaise();

private:
    std::unique_ptr<StoreRoom> m_room;
};

void TestRegistryStore::writesAZeroTerminatedText()
{
    TRegIniFile store(m_room->name());
    store.WriteString(QStringLiteral("Options"), QStringLiteral("file"), QStringLiteral("notepad.exe"));
    store.WriteInteger(QStringLiteral("Mainform"), QStringLiteral("Left"), -4);
    HKEY h = nullptr;
    // Opened as "options" and queried as "FILE", though written as "Options" and "file": registry
    // names ignore case.
    QCOMPARE(RegOpenKeyExW(
                 HKEY_CURRENT_USER, sectionPath(*m_room, QStringLiteral("options")).c_str(), 0, KEY_READ, &h),
        LSTATUS(ERROR_SUCCESS));
    DWORD type = 0;
    wchar_t data[64] = {};
    // Counted in bytes: the room available on the way in, the stored length on the way out.
    DWORD size = sizeof data;
    QCOMPARE(RegQueryValueExW(h, L"FILE", nullptr, &type, reinterpret_cast<BYTE*>(data), &size),
        LSTATUS(ERROR_SUCCESS));
    RegCloseKey(h);
    QCOMPARE(type, DWORD(REG_SZ));
    // The literal's size includes its terminator: 12 units, 24 bytes. A store that left the
    // terminator out would give 22.
    QCOMPARE(size, DWORD(sizeof(L"notepad.exe")));
    QCOMPARE(QString::fromWCharArray(data), QStringLiteral("notepad.exe"));
    // An integer is its decimal text, a REG_SZ as well.
    QVERIFY(m_room->dump().contains(QStringLiteral("\\Mainform Left 1 ")));
}

void TestRegistryStore::expandableTextIsReadUnexpanded()
{
    const QString text = QStringLiteral("%SystemRoot%\\system32\\notepad.exe");
    putRaw(*m_room, QStringLiteral("Options"), QStringLiteral("file"), REG_EXPAND_SZ, utf16z(text));
    const TRegIniFile store(m_room->name());
    QCOMPARE(store.ReadString(QStringLiteral("Options"), QStringLiteral("file"), QString()), text);
    // Integers take the same path from expandable text, with the hexadecimal form understood: $78
    // is 120.
    putRaw(*m_room, QStringLiteral("Options"), QStringLiteral("top"), REG_EXPAND_SZ,
        utf16z(QStringLiteral("$78")));
    QCOMPARE(store.ReadInteger(QStringLiteral("Options"), QStringLiteral("top"), 0), 120);
}

void TestRegistryStore::textWithoutTerminatorIsKeptWhole()
{
    const std::wstring w = L"abc";
    // No + 1 here, so 6 bytes are stored without a terminator. A reader that dropped the last unit
    // unconditionally would return "ab".
    putRaw(*m_room, QStringLiteral("Options"), QStringLiteral("params"), REG_SZ,
        QByteArray(reinterpret_cast<const char*>(w.c_str()), int(w.size() * sizeof(wchar_t))));
    const TRegIniFile store(m_room->name());
    QCOMPARE(store.ReadString(QStringLiteral("Options"), QStringLiteral("params"), QString()),
        QStringLiteral("abc"));
}

// The registry refuses a key name of more than 255 characters and a value name of more
// than 16383.
void TestRegistryStore::refusedWritesRaise()
{
    TRegIniFile store(m_room->name());
    const QString longSection(300, QLatin1Char('s'));
    QCOMPARE(storeErrorOf([&] { store.WriteString(longSection, "file", "x"); }),
        QStringLiteral("Failed to create key %1").arg(longSection));
    const QString longKey(17000, QLatin1Char('k'));
    // The section name is acceptable this time, so the failure comes from setting the value and
    // has the other message.
    QCOMPARE(storeErrorOf([&] { store.WriteString("Options", longKey, "x"); }),
        QStringLiteral("Failed to set data for '%1'").arg(longKey));
    // Reading under the same overlong name does not raise; it gives the default.
    QCOMPARE(store.ReadString(QStringLiteral("Options"), longKey, QStringLiteral("d")), QStringLiteral("d"));
}

QTEST_GUILESS_MAIN(TestRegistryStore)
#include "tst_registrystore.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

// The settings store's contract, held against the store of the system it is built for:
// the file on Linux, the registry key on Windows. What the two must do alike is here;
// what only one of them has (lines kept in a file, registry types) is in its own test.
#include "platform/Errors.h"
#include "platform/store/RegIniFile.h"

#include "support/StoreRoom.h"

#include <memory>
#include <QTest>

namespace {

// The message of the store error the call raises; empty when it raises none.
template <typename Call> QString storeErrorOf(Call call)
{
    try {
        call();
    } catch (const StoreError& e) {
        return e.message();
    }
    return QString();
}

}

class TestStoreContract : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_room = std::make_unique<StoreRoom>(); }
    void cleanup() { m_room.reset(); }

    void constructionCreatesTheEmptyStore();
    void namesIgnoreLetterCase_data();
    void namesIgnoreLetterCase();
    void emptyIsNotMissing_data();
    void emptyIsNotMissing();
    void readInteger_data();
    void readInteger();
    void writeIntegerStoresDecimalText_data();
    void writeIntegerStoresDecimalText();
    void textsReadBackExactly_data();
    void textsReadBackExactly();
    void readsCreateNothing();
    void unreadableValueRaises();
    void nothingIsCached();

private:
    std::unique_ptr<StoreRoom> m_room;
};

void TestStoreContract::constructionCreatesTheEmptyStore()
{
    QVERIFY(!m_room->exists());
    const TRegIniFile store(m_room->name());
    QVERIFY(m_room->exists());
    QVERIFY(!m_room->hasSection(QStringLiteral("Options")));
}

void TestStoreContract::namesIgnoreLetterCase_data()
{
    QTest::addColumn<QString>("writeSection");
    QTest::addColumn<QString>("writeKey");
    QTest::addColumn<QString>("readSection");
    QTest::addColumn<QString>("readKey");
    QTest::newRow("Mainform Left") << "Mainform"
                                   << "Left"
                                   << "MainForm"
                                   << "left";
    QTest::newRow("Mainform Top") << "Mainform"
                                  << "Top"
                                  << "MainForm"
                                  << "top";
    QTest::newRow("Optionsform Left") << "Optionsform"
                                      << "Left"
                                      << "OptionsForm"
                                      << "left";
    QTest::newRow("Optionsform Top") << "Optionsform"
                                     << "Top"
                                     << "OptionsForm"
                                     << "top";
    QTest::newRow("MainForm top") << "MainForm"
                                  << "top"
                                  << "Mainform"
                                  << "Top";
    QTest::newRow("non-ascii") << "Fenster"
                               << "Größe"
                               << "FENSTER"
                               << "GRÖßE";
}

void TestStoreContract::namesIgnoreLetterCase()
{
    QFETCH(QString, writeSection);
    QFETCH(QString, writeKey);
    QFETCH(QString, readSection);
    QFETCH(QString, readKey);
    TRegIniFile store(m_room->name());
    store.WriteInteger(writeSection, writeKey, 321);
    QCOMPARE(store.ReadInteger(readSection, readKey, 0), 321);
    QCOMPARE(store.ReadString(readSection, readKey, QString()), QStringLiteral("321"));
    // Written again in the other spelling: the same value.
    store.WriteInteger(readSection, readKey, -654);
    QCOMPARE(store.ReadInteger(writeSection, writeKey, 0), -654);
    QVERIFY(m_room->hasSection(readSection));
}

void TestStoreContract::emptyIsNotMissing_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("present");
    QTest::newRow("empty value") << "Options"
                                 << "file" << true;
    QTest::newRow("missing key") << "Options"
                                 << "hour" << false;
    QTest::newRow("missing section") << "MainForm"
                                     << "file" << false;
}

void TestStoreContract::emptyIsNotMissing()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(bool, present);
    TRegIniFile store(m_room->name());
    store.WriteString(QStringLiteral("Options"), QStringLiteral("file"), QString());
    const QString caption = QStringLiteral("Click to set up program");
    QCOMPARE(store.ReadString(section, key, caption), present ? QString() : caption);
    QCOMPARE(store.ReadInteger(section, key, 13), 13);
}

void TestStoreContract::readInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    const int fallback = 13;
    QTest::newRow("letters") << "abc" << fallback;
    QTest::newRow("trailing blank") << "7 " << fallback;
    QTest::newRow("lone minus") << "-" << fallback;
    QTest::newRow("empty") << "" << fallback;
    QTest::newRow("leading blanks") << "  42" << 42;
    QTest::newRow("dollar hex") << "$78" << 120;
    QTest::newRow("smallest") << "-2147483648" << int(-2147483647 - 1);
    QTest::newRow("too large") << "2147483648" << fallback;
    QTest::newRow("hex pattern") << "$FFFFFFFF" << -1;
}

void TestStoreContract::readInteger()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    TRegIniFile store(m_room->name());
    store.WriteString(QStringLiteral("MainForm"), QStringLiteral("top"), text);
    QCOMPARE(store.ReadInteger(QStringLiteral("MainForm"), QStringLiteral("top"), 13), expected);
}

void TestStoreContract::writeIntegerStoresDecimalText_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("negative") << -4 << "-4";
    QTest::newRow("positive") << 240 << "240";
    QTest::newRow("smallest") << int(-2147483647 - 1) << "-2147483648";
    QTest::newRow("largest") << 2147483647 << "2147483647";
}

void TestStoreContract::writeIntegerStoresDecimalText()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    TRegIniFile store(m_room->name());
    store.WriteInteger(QStringLiteral("Optionsform"), QStringLiteral("Left"), value);
    QCOMPARE(store.ReadString(QStringLiteral("OptionsForm"), QStringLiteral("left"), QString()), text);
    QCOMPARE(store.ReadInteger(QStringLiteral("OptionsForm"), QStringLiteral("left"), 13), value);
}

void TestStoreContract::textsReadBackExactly_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks around") << QStringLiteral("  a b  ");
    QTest::newRow("quotes") << QStringLiteral("\"x\" \"");
    QTest::newRow("ini syntax") << QStringLiteral("[Options]\nfile=\"y\"");
    QTest::newRow("windows path") << QStringLiteral("C:\\Program Files\\a.exe\\");
    QTest::newRow("environment reference") << QStringLiteral("%SystemRoot%\\notepad.exe");
    QTest::newRow("line endings") << QStringLiteral("a\nb\r\nc\r");
    QTest::newRow("tabs") << QStringLiteral("\ta\t");
    QTest::newRow("non-ascii") << QStringLiteral("Ärger, 日本語, \U0001F570");
}

void TestStoreContract::textsReadBackExactly()
{
    QFETCH(QString, value);
    TRegIniFile store(m_room->name());
    store.WriteString(QStringLiteral("Options"), QStringLiteral("before"), QStringLiteral("b"));
    store.WriteString(QStringLiteral("Options"), QStringLiteral("file"), value);
    store.WriteString(QStringLiteral("MainForm"), QStringLiteral("file"), QStringLiteral("m"));
    const TRegIniFile reader(m_room->name());
    QCOMPARE(reader.ReadString(QStringLiteral("Options"), QStringLiteral("file"), QStringLiteral("default")),
        value);
    QCOMPARE(reader.ReadString(QStringLiteral("Options"), QStringLiteral("before"), QString()),
        QStringLiteral("b"));
    QCOMPARE(reader.ReadString(QStringLiteral("MainForm"), QStringLiteral("file"), QString()),
        QStringLiteral("m"));
}

void TestStoreContract::readsCreateNothing()
{
    TRegIniFile store(m_room->name());
    store.WriteString(QStringLiteral("Options"), QStringLiteral("file"), QStringLiteral("x"));
    const QString before = m_room->dump();
    QCOMPARE(store.ReadString(QStringLiteral("MainForm"), QStringLiteral("top"), QStringLiteral("d")),
        QStringLiteral("d"));
    QCOMPARE(store.ReadInteger(QStringLiteral("OptionsForm"), QStringLiteral("left"), 7), 7);
    QCOMPARE(store.ReadString(QStringLiteral("Options"), QStringLiteral("params"), QStringLiteral("p")),
        QStringLiteral("p"));
    QCOMPARE(m_room->dump(), before);
    QVERIFY(!m_room->hasSection(QStringLiteral("MainForm")));
    QVERIFY(!m_room->hasSection(QStringLiteral("OptionsForm")));
}

void TestStoreContract::unreadableValueRaises()
{
    TRegIniFile store(m_room->name());
    store.WriteString(QStringLiteral("Options"), QStringLiteral("file"), QStringLiteral("kept"));
    m_room->putUnreadable(QStringLiteral("Options"), QStringLiteral("hour"));
    const QString expected = QStringLiteral("Invalid data type for 'hour'");
    QCOMPARE(storeErrorOf([&] { store.ReadString("Options", "hour", "7"); }), expected);
    QCOMPARE(storeErrorOf([&] { store.ReadInteger("Options", "hour", 7); }), expected);
    QCOMPARE(storeErrorOf([&] { store.ReadString("options", "HOUR", "7"); }),
        QStringLiteral("Invalid data type for 'HOUR'"));
    QCOMPARE(store.ReadString(QStringLiteral("Options"), QStringLiteral("file"), QString()),
        QStringLiteral("kept"));
    // Written again, the value is a text as any other.
    store.WriteString(QStringLiteral("Options"), QStringLiteral("hour"), QStringLiteral("9"));
    QCOMPARE(store.ReadInteger(QStringLiteral("Options"), QStringLiteral("hour"), 7), 9);
}

void TestStoreContract::nothingIsCached()
{
    const TRegIniFile reader(m_room->name());
    QCOMPARE(reader.ReadString(QStringLiteral("Options"), QStringLiteral("min"), QStringLiteral("d")),
        QStringLiteral("d"));
    {
        TRegIniFile writer(m_room->name());
        writer.WriteString(QStringLiteral("Options"), QStringLiteral("min"), QStringLiteral("30"));
    }
    QCOMPARE(reader.ReadString(QStringLiteral("Options"), QStringLiteral("min"), QStringLiteral("d")),
        QStringLiteral("30"));
}

QTEST_GUILESS_MAIN(TestStoreContract)
#include "tst_storecontract.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

// The settings store's contract, held against the store of the system it is built for:
// the file on Linux, the registry key on Windows. Every case the two must pass alike is
// here; what only one of them has (the file's bytes, lines, lock and faults; the registry's
// types and limits) is in its own test (tst_settingsstore, tst_registrystore).
#include "platform/Errors.h"
#include "platform/store/RegIniFile.h"

#include "support/StoreRoom.h"
#include "support/StoreTexts.h"

#include <memory>
#include <QTest>

namespace {

// The message of the store error the call raises; empty when it raises none.
template <typename Call> QString storeErrorOf(Call call)
{
    // Only StoreError is turned into text. Any other exception passes through, so it cannot be
    // mistaken for the error a test expects.
    try {
        call();
    } catch (const StoreError& e) {
        return e.message();
    }
    return QString();
}

}

// The tests act on the store through TRegIniFile and look at the result through the StoreRoom as
// well, which shows what is really there: whether the store exists, its sections, its names and a
// dump of it.
class TestStoreContract : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function and every data row, so nothing one row writes is seen by the
    // next.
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
    void readsCreateNothing_data();
    void readsCreateNothing();
    void unreadableValueRaises_data();
    void unreadableValueRaises();
    void nothingIsCached();

private:
    std::unique_ptr<StoreRoom> m_room;
};

void TestStoreContract::constructionCreatesTheEmptyStore()
{
    // The room does not make the store itself, so the constructor below must be what creates it.
    QVERIFY(!m_room->exists());
    const TRegIniFile store(m_room->name());
    QVERIFY(m_room->exists());
    QVERIFY(!m_room->hasSection(QStringLiteral("Options")));
}

void TestStoreContract::namesIgnoreLetterCase_data()
{
    // Each row writes under one spelling and reads under another. Both directions occur: a capital
    // written and a small letter read, and the reverse.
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
    // Needs folding beyond ASCII, for the ö against the Ö. The ß is the same in both spellings,
    // since its usual capital form is SS, a different text.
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
    // The number is stored as its decimal text, so the string reader finds it under the other
    // spelling too.
    QCOMPARE(store.ReadString(readSection, readKey, QString()), QStringLiteral("321"));
    // Written again in the other spelling: one section, one value, the first spelling kept.
    store.WriteInteger(readSection, readKey, -654);
    // Read through the first spelling: had the second write made a value of its own, the old 321
    // would come back here.
    QCOMPARE(store.ReadInteger(writeSection, writeKey, 0), -654);
    // The list holds a section and then section/key, for example "Mainform" and "Mainform/Left". A
    // second spelling kept beside the first would add entries to it.
    QCOMPARE(m_room->names(), (QStringList { writeSection, writeSection + QLatin1Char('/') + writeKey }));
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
    // The one value written in this test, and it is empty. The rows then ask for it, for a key
    // beside it, and for a section that does not exist.
    store.WriteString(QStringLiteral("Options"), QStringLiteral("file"), QString());
    const QString caption = QStringLiteral("Click to set up program");
    // An empty value that is present wins over the default; the caption comes back only where
    // nothing is stored.
    QCOMPARE(store.ReadString(section, key, caption), present ? QString() : caption);
    // Gives 13 in all three rows: an empty text is no number, so for integers present and missing
    // come to the same.
    QCOMPARE(store.ReadInteger(section, key, 13), 13);
}

void TestStoreContract::readInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    // Must equal the default that readInteger() passes, since these rows expect the text to be
    // refused.
    const int fallback = 13;
    QTest::newRow("letters") << "abc" << fallback;
    // A blank after the digits spoils the number, while the row with leading blanks shows that
    // those are skipped.
    QTest::newRow("trailing blank") << "7 " << fallback;
    QTest::newRow("lone minus") << "-" << fallback;
    QTest::newRow("empty") << "" << fallback;
    QTest::newRow("leading blanks") << "  42" << 42;
    // The dollar sign marks hexadecimal: 7 * 16 + 8 = 120.
    QTest::newRow("dollar hex") << "$78" << 120;
    // Written as a subtraction because 2147483648 does not fit an int, so the plain literal with a
    // minus would have a wider type.
    QTest::newRow("smallest") << "-2147483648" << int(-2147483647 - 1);
    // One more than the largest int: the default is returned, the value does not wrap round to a
    // negative number.
    QTest::newRow("too large") << "2147483648" << fallback;
    QTest::newRow("0x largest") << "0x7FFFFFFF" << 2147483647;
    // Eight hexadecimal digits are taken as the 32-bit pattern, so all bits set is -1, unlike the
    // decimal text above, which is refused for its size.
    QTest::newRow("hex pattern") << "$FFFFFFFF" << -1;
    QTest::newRow("zero") << "0" << 0;
}

void TestStoreContract::readInteger()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    TRegIniFile store(m_room->name());
    // Written as a string so that the reader meets the text exactly as the row gives it, blanks
    // and signs included.
    store.WriteString(QStringLiteral("MainForm"), QStringLiteral("top"), text);
    QCOMPARE(store.ReadInteger(QStringLiteral("MainForm"), QStringLiteral("top"), 13), expected);
}

void TestStoreContract::writeIntegerStoresDecimalText_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("negative") << -4 << "-4";
    QTest::newRow("positive") << 240 << "240";
    QTest::newRow("zero") << 0 << "0";
    QTest::newRow("smallest") << int(-2147483647 - 1) << "-2147483648";
    QTest::newRow("largest") << 2147483647 << "2147483647";
}

void TestStoreContract::writeIntegerStoresDecimalText()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    TRegIniFile store(m_room->name());
    // Written as "Optionsform" and "Left" but read below as "OptionsForm" and "left", so the
    // lookup has to ignore letter case here too.
    store.WriteInteger(QStringLiteral("Optionsform"), QStringLiteral("Left"), value);
    QCOMPARE(store.ReadString(QStringLiteral("OptionsForm"), QStringLiteral("left"), QString()), text);
    // The default 13 is not among the values of the rows, so a read that found nothing cannot
    // pass.
    QCOMPARE(store.ReadInteger(QStringLiteral("OptionsForm"), QStringLiteral("left"), 13), value);
}

void TestStoreContract::textsReadBackExactly_data()
{
    // The rows come from the support code, which has to declare the column "value" that the test
    // fetches.
    addTextsAStoreKeeps();
}

void TestStoreContract::textsReadBackExactly()
{
    QFETCH(QString, value);
    TRegIniFile store(m_room->name());
    // The value under test gets neighbours written before and after it, and a key of the same name
    // in another section. A text that spilled over its bounds or landed in the wrong section would
    // damage one of them.
    store.WriteString(QStringLiteral("Options"), QStringLiteral("before"), QStringLiteral("b"));
    store.WriteString(QStringLiteral("Options"), QStringLiteral("file"), value);
    store.WriteString(QStringLiteral("Options"), QStringLiteral("after"), QStringLiteral("a"));
    store.WriteString(QStringLiteral("MainForm"), QStringLiteral("file"), QStringLiteral("m"));
    // A second object reads, so the text must come back from the store and not from the memory of
    // the object that wrote it.
    const TRegIniFile reader(m_room->name());
    // The default is a text of its own, so a lost value shows even in a row whose value is empty.
    QCOMPARE(reader.ReadString(QStringLiteral("Options"), QStringLiteral("file"), QStringLiteral("default")),
        value);
    QCOMPARE(reader.ReadString(QStringLiteral("Options"), QStringLiteral("before"), QString()),
        QStringLiteral("b"));
    QCOMPARE(reader.ReadString(QStringLiteral("Options"), QStringLiteral("after"), QString()),
        QStringLiteral("a"));
    QCOMPARE(reader.ReadString(QStringLiteral("MainForm"), QStringLiteral("file"), QString()),
        QStringLiteral("m"));
}

void TestStoreContract::readsCreateNothing_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("fresh store") << "fresh";
    QTest::newRow("store with other sections") << "content";
    QTest::newRow("store removed after construction") << "removed";
}

void TestStoreContract::readsCreateNothing()
{
    QFETCH(QString, situation);
    TRegIniFile store(m_room->name());
    if (situation == QLatin1String("content")) {
        store.WriteString(QStringLiteral("Options"), QStringLiteral("file"), QStringLiteral("x"));
        store.WriteString(QStringLiteral("Custom"), QStringLiteral("top"), QStringLiteral("1"));
    } else if (situation == QLatin1String("removed")) {
        // Removed only now, because constructing the store object creates the store.
        m_room->remove();
    }
    // Taken after the situation is set up, so that only the reads below can make a difference.
    const QString before = m_room->dump();
    // The names read here are missing in all three situations: "content" has Custom/top but no
    // MainForm/top, and Options/file but no Options/params.
    QCOMPARE(store.ReadString(QStringLiteral("MainForm"), QStringLiteral("top"), QStringLiteral("d")),
        QStringLiteral("d"));
    QCOMPARE(store.ReadInteger(QStringLiteral("OptionsForm"), QStringLiteral("left"), 7), 7);
    QCOMPARE(store.ReadString(QStringLiteral("Options"), QStringLiteral("params"), QStringLiteral("p")),
        QStringLiteral("p"));
    QCOMPARE(m_room->dump(), before);
    QVERIFY(!m_room->hasSection(QStringLiteral("MainForm")));
    QVERIFY(!m_room->hasSection(QStringLiteral("OptionsForm")));
    // A removed store must stay removed: reading does not bring it back the way construction
    // would.
    QCOMPARE(m_room->exists(), situation != QLatin1String("removed"));
}

void TestStoreContract::unreadableValueRaises_data()
{
    QTest::addColumn<QString>("kind");
    // The kinds are asked of the room, since what cannot be read as text depends on the kind of
    // store; each becomes a row of its own.
    for (const QString& kind : StoreRoom::unreadableKinds())
        QTest::newRow(qPrintable(kind)) << kind;
}

void TestStoreContract::unreadableValueRaises()
{
    QFETCH(QString, kind);
    TRegIniFile store(m_room->name());
    // A good value in the same section, to show that the bad one beside it does no harm.
    store.WriteString(QStringLiteral("Options"), QStringLiteral("file"), QStringLiteral("kept"));
    // Placed by the room rather than through the store object, whose write methods here store
    // plain texts and numbers.
    m_room->putUnreadable(QStringLiteral("Options"), QStringLiteral("hour"), kind);
    const QString before = m_room->dump();
    const QString expected = QStringLiteral("Invalid data type for 'hour'");
    // A value that is there but unreadable raises an error; the default of 7 is for missing values
    // and must not hide it.
    QCOMPARE(storeErrorOf([&] { store.ReadString("Options", "hour", "7"); }), expected);
    QCOMPARE(storeErrorOf([&] { store.ReadInteger("Options", "hour", 7); }), expected);
    // Spelled otherwise, the name is the same value; the message names the key as asked for.
    QCOMPARE(storeErrorOf([&] { store.ReadString("options", "HOUR", "7"); }),
        QStringLiteral("Invalid data type for 'HOUR'"));
    QCOMPARE(store.ReadString(QStringLiteral("Options"), QStringLiteral("file"), QString()),
        QStringLiteral("kept"));
    // The failed reads have neither repaired nor removed anything.
    QCOMPARE(m_room->dump(), before);
    // Written again, the value is a text as any other.
    store.WriteString(QStringLiteral("Options"), QStringLiteral("hour"), QStringLiteral("9"));
    QCOMPARE(store.ReadInteger(QStringLiteral("Options"), QStringLiteral("hour"), 7), 9);
    QCOMPARE(store.ReadString(QStringLiteral("Options"), QStringLiteral("file"), QString()),
        QStringLiteral("kept"));
}

// Each object reads the store as it is now: what another wrote, and that it was removed.
void TestStoreContract::nothingIsCached()
{
    // Both objects are open before anything is written, so neither can have picked up the later
    // values at construction.
    TRegIniFile first(m_room->name());
    const TRegIniFile second(m_room->name());
    const QString options = QStringLiteral("Options");
    const QString min = QStringLiteral("min");
    // Reads a miss first: if the object remembered it, the next read would still give "d" and not
    // "30".
    QCOMPARE(second.ReadString(options, min, QStringLiteral("d")), QStringLiteral("d"));
    first.WriteString(options, min, QStringLiteral("30"));
    QCOMPARE(second.ReadString(options, min, QStringLiteral("d")), QStringLiteral("30"));
    {
        // Writes in other letter case and is gone before the others read, so they find its value
        // in the store alone.
        TRegIniFile third(m_room->name());
        third.WriteString(QStringLiteral("OPTIONS"), QStringLiteral("MIN"), QStringLiteral("45"));
    }
    QCOMPARE(first.ReadString(options, min, QStringLiteral("d")), QStringLiteral("45"));
    QCOMPARE(second.ReadString(options, min, QStringLiteral("d")), QStringLiteral("45"));
    m_room->remove();
    // With the store removed, reads give the default and raise no error, although the object has
    // read "45" from it before.
    QCOMPARE(first.ReadString(options, min, QStringLiteral("gone")), QStringLiteral("gone"));
    QCOMPARE(second.ReadInteger(options, min, 7), 7);
    // Writing through an object whose store was removed creates the store again, and the second
    // object sees the new value.
    first.WriteString(options, min, QStringLiteral("15"));
    QCOMPARE(second.ReadString(options, min, QString()), QStringLiteral("15"));
}

// No widget is used here, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestStoreContract)
#include "tst_storecontract.moc"

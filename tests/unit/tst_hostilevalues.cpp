// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "support/RecordingPlatform.h"
#include "support/StoreRoom.h"

#include "app/Unit1.h"
#include "options/Unit4.h"
#include "platform/Application.h"
#include "platform/store/RegIniFile.h"
#include "platform/widgets/LabelControl.h"
#include "settings/Settings.h"

#include <memory>
#include <QTest>

// Every key of the store holding a hostile value: a 1 MiB text, control characters, and
// each kind of value the store cannot read as a text (in the file garbage bytes, invalid
// UTF-8, an unterminated quote ...; in the registry values of other types). The clock
// window starts, reports each problem at most once, goes on ticking, and rewrites nothing.
class TestHostileValues : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void clockWindowSurvives_data();
    void clockWindowSurvives();
    void optionsDialogOpensAndCloses_data();
    void optionsDialogOpensAndCloses();

private:
    std::unique_ptr<StoreRoom> m_room;
    std::unique_ptr<ScopedRecordingPlatform> m_platform;
};

namespace {

struct Key {
    const char* section;
    const char* name;
    // An unreadable value is reported by the clock window: it reads the key at start-up
    // or at a tick. The Options dialog and the launch read the others; the skin loads,
    // which read "skindir", fail silently and keep the built-in pictures.
    bool readByClockWindow;
};

const Key Keys[] = {
    { "Options", "file", true },
    { "Options", "params", true },
    { "Options", "dir", false },
    { "Options", "hour", true },
    { "Options", "min", true },
    { "Options", "TextColor", true },
    { "Options", "BackColor", true },
    { "Options", "skindir", false },
    { "MainForm", "top", true },
    { "MainForm", "left", true },
    { "OptionsForm", "top", false },
    { "OptionsForm", "left", false },
};

struct Hostile {
    QString name;
    QString text; // a value the store reads as this text
    QString unreadable; // or a kind of value it cannot read (StoreRoom::unreadableKinds())
};

QList<Hostile> hostileValues()
{
    QString big(1024 * 1024, QLatin1Char('x'));
    for (qsizetype i = 0; i < big.size(); i += 7)
        big[i] = QLatin1Char(char('A' + i % 26));
    QList<Hostile> values {
        { QStringLiteral("1 MiB text"), big, QString() },
        { QStringLiteral("control characters"), QStringLiteral("\x01\x02\x1b[31m\x7f\x08\x07\t"), QString() },
    };
    for (const QString& kind : StoreRoom::unreadableKinds())
        values.append({ kind, QString(), kind });
    return values;
}

// Puts every key of the store, each an ordinary value but one.
void prepareStore(const StoreRoom& room, const Key& hostileKey, const Hostile& hostile)
{
    const QList<QPair<QString, QString>> ordinary = {
        { "file", "/nonexistent/program" },
        { "params", "a b" },
        { "dir", "/" },
        { "hour", "23" },
        { "min", "59" },
        { "TextColor", "Lime" },
        { "BackColor", "Black" },
        { "skindir", "/nonexistent/skin" },
    };
    for (const auto& [key, plain] : ordinary)
        room.write(QStringLiteral("Options"), key, plain);
    for (const QString& section : { QStringLiteral("MainForm"), QStringLiteral("OptionsForm") }) {
        room.write(section, QStringLiteral("top"), QStringLiteral("10"));
        room.write(section, QStringLiteral("left"), QStringLiteral("20"));
    }
    // Last, so that no write copies a large value again.
    const QString section = QLatin1String(hostileKey.section);
    const QString key = QLatin1String(hostileKey.name);
    if (hostile.unreadable.isEmpty())
        room.write(section, key, hostile.text);
    else
        room.putUnreadable(section, key, hostile.unreadable);
}

}

void TestHostileValues::init()
{
    m_room = std::make_unique<StoreRoom>(SettingsTable::StoreName);
    m_platform = std::make_unique<ScopedRecordingPlatform>();
    (*m_platform)->now = QDateTime(QDate(2026, 12, 18), QTime(12, 0, 0));
}

void TestHostileValues::cleanup()
{
    m_platform.reset();
    m_room.reset();
}

void TestHostileValues::clockWindowSurvives_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("hostile");
    const QList<Hostile> values = hostileValues();
    for (int k = 0; k < int(std::size(Keys)); ++k) {
        for (int h = 0; h < values.size(); ++h)
            QTest::addRow("%s %s, %s", Keys[k].section, Keys[k].name, qPrintable(values[h].name)) << k << h;
    }
}

void TestHostileValues::clockWindowSurvives()
{
    QFETCH(int, key);
    QFETCH(int, hostile);
    const Hostile value = hostileValues().at(hostile);
    const bool unreadable = !value.unreadable.isEmpty();
    prepareStore(*m_room, Keys[key], value);
    const QString store = m_room->dump();

    auto form = std::make_unique<TForm1>();
    form->show();
    for (int second = 1; second <= 3; ++second) {
        (*m_platform)->now = QDateTime(QDate(2026, 12, 18), QTime(12, 0, second));
        form->handleTick();
        QCoreApplication::processEvents();
    }
    QVERIFY(!form->isClosed());
    QVERIFY((*m_platform)->launches.isEmpty());
    QCOMPARE(form->Time->text(), QStringLiteral("12:00:03"));

    // Each problem reported at most once, and an unreadable value read by the clock
    // window reported under its key's name.
    const QStringList errors = (*m_platform)->errors;
    QCOMPARE(QSet<QString>(errors.begin(), errors.end()).size(), errors.size());
    QVERIFY2(errors.size() <= 2, qPrintable(errors.join(u'|').left(500)));
    const QString invalid = QStringLiteral("Invalid data type for '%1'").arg(QLatin1String(Keys[key].name));
    if (unreadable && Keys[key].readByClockWindow)
        QVERIFY2(errors.contains(invalid), qPrintable(errors.join(u'|').left(500)));
    if (!unreadable || !Keys[key].readByClockWindow)
        QVERIFY2(!errors.contains(invalid), qPrintable(errors.join(u'|').left(500)));

    // Nothing that the user did not change is rewritten, not even at the window's end.
    form->close();
    form.reset();
    QCOMPARE(m_room->dump(), store);
}

void TestHostileValues::optionsDialogOpensAndCloses_data()
{
    clockWindowSurvives_data();
}

// The Options dialog loads every value once at its creation, opens on a click and writes
// its values on every close; the clock window's position is not among them.
void TestHostileValues::optionsDialogOpensAndCloses()
{
    QFETCH(int, key);
    QFETCH(int, hostile);
    prepareStore(*m_room, Keys[key], hostileValues().at(hostile));
    const QStringList names = m_room->names();

    auto form1 = std::make_unique<TForm1>();
    auto form4 = std::make_unique<TForm4>(form1->optionsTargets());
    form1->show();
    // Each moment (start-up with the dialog's creation, each click and close) reports a problem once.
    QList<QStringList> moments { (*m_platform)->errors };
    for (int round = 0; round < 2; ++round) {
        const qsizetype before = (*m_platform)->errors.size();
        form1->StartClick();
        QCoreApplication::processEvents();
        QVERIFY(form4->isVisible());
        const qsizetype reported = (*m_platform)->errors.size();
        if (!form4->close()) {
            // A colour name that is no colour ends the close with its error before the
            // dialog hides, as every error ends the handler it occurs in.
            QVERIFY(form4->isVisible());
            QVERIFY((*m_platform)->errors.size() > reported || round > 0);
            form4->hide();
        }
        QCoreApplication::processEvents();
        QVERIFY(!form4->isVisible());
        moments << (*m_platform)->errors.mid(before);
    }
    form1->handleTick();
    QVERIFY(!form1->isClosed());

    // The clock window's start-up and the dialog's creation may both read a value that
    // cannot be read; the start-up as a whole reports it once.
    QCOMPARE(QSet<QString>(moments[0].begin(), moments[0].end()).size(), moments[0].size());
    for (const QStringList& errors : moments.mid(1))
        QCOMPARE(QSet<QString>(errors.begin(), errors.end()).size(), errors.size());
    // What the dialog wrote reads back; the clock window's position is kept as it was, and
    // every name in the spelling it had.
    if (QLatin1String(Keys[key].section) != QLatin1String("MainForm")) {
        QCOMPARE(m_room->read(QStringLiteral("MainForm"), QStringLiteral("top")), QStringLiteral("10"));
        QCOMPARE(m_room->read(QStringLiteral("MainForm"), QStringLiteral("left")), QStringLiteral("20"));
    }
    QCOMPARE(m_room->names(), names);
    const TRegIniFile reread(m_room->name());
    for (const char* name : { "file", "params", "dir", "hour", "min", "TextColor", "BackColor", "skindir" })
        reread.ReadString(QStringLiteral("Options"), QLatin1String(name), QString());
    form4.reset();
    form1->close();
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    initApplication();
    TestHostileValues test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hostilevalues.moc"

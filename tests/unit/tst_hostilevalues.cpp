// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "support/RecordingPlatform.h"
#include "support/TempConfig.h"

#include "app/Unit1.h"
#include "options/Unit4.h"
#include "platform/Application.h"
#include "platform/store/RegIniFile.h"
#include "platform/widgets/LabelControl.h"

#include <memory>
#include <QRandomGenerator>
#include <QTest>

// Every key of the store holding a hostile value: garbage bytes, a 1 MiB text, invalid
// UTF-8, control characters, an unterminated quote. The clock window starts, reports
// each problem at most once, goes on ticking, and rewrites nothing.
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
    std::unique_ptr<TempConfig> m_config;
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

QByteArray garbage()
{
    QRandomGenerator random(12);
    QByteArray bytes;
    while (bytes.size() < 300) {
        const char c = char(random.bounded(256));
        if (c != '\n')
            bytes += c;
    }
    return bytes;
}

struct Hostile {
    const char* name;
    QByteArray raw; // what follows "=" on the key's line
    bool unreadable; // the store cannot read it as text
};

QList<Hostile> hostileValues()
{
    QByteArray big(1024 * 1024, 'x');
    for (qsizetype i = 0; i < big.size(); i += 7)
        big[i] = char('A' + i % 26);
    return {
        { "garbage", garbage(), true },
        { "1 MiB text", '"' + big + '"', false },
        { "invalid UTF-8", "\"ab\xff\xfe\xc0\x80z\"", true },
        { "control characters", "\"\x01\x02\x1b[31m\x7f\x08\\x07\\t\"", false },
        { "unterminated quote", "\"/usr/bin/true 12", true },
    };
}

// A store with every key set to an ordinary value but one.
QByteArray storeWith(const Key& hostileKey, const QByteArray& raw)
{
    const QList<QPair<QByteArray, QByteArray>> ordinary = {
        { "file", "\"/nonexistent/program\"" },
        { "params", "\"a b\"" },
        { "dir", "\"/\"" },
        { "hour", "\"23\"" },
        { "min", "\"59\"" },
        { "TextColor", "\"Lime\"" },
        { "BackColor", "\"Black\"" },
        { "skindir", "\"/nonexistent/skin\"" },
    };
    QByteArray out = "; hand-kept\r\n[Options]\r\n";
    auto value = [&](const char* section, const QByteArray& key, const QByteArray& plain) {
        const bool hostile = qstrcmp(hostileKey.section, section) == 0 && key == hostileKey.name;
        out += key + '=' + (hostile ? raw : plain) + "\r\n";
    };
    for (const auto& [key, plain] : ordinary)
        value("Options", key, plain);
    for (const char* section : { "MainForm", "OptionsForm" }) {
        out += QByteArray("[") + section + "]\r\n";
        value(section, "top", "\"10\"");
        value(section, "left", "\"20\"");
    }
    return out;
}

}

void TestHostileValues::init()
{
    m_config = std::make_unique<TempConfig>();
    QVERIFY(m_config->isValid());
    m_platform = std::make_unique<ScopedRecordingPlatform>();
    (*m_platform)->now = QDateTime(QDate(2026, 12, 18), QTime(12, 0, 0));
}

void TestHostileValues::cleanup()
{
    m_platform.reset();
    m_config.reset();
}

void TestHostileValues::clockWindowSurvives_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<bool>("unreadable");
    for (int k = 0; k < int(std::size(Keys)); ++k) {
        for (const Hostile& h : hostileValues())
            QTest::addRow("%s %s, %s", Keys[k].section, Keys[k].name, h.name) << k << h.raw << h.unreadable;
    }
}

void TestHostileValues::clockWindowSurvives()
{
    QFETCH(int, key);
    QFETCH(QByteArray, raw);
    QFETCH(bool, unreadable);
    const QByteArray store = storeWith(Keys[key], raw);
    m_config->writeStore(store);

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
    QCOMPARE(m_config->readStore(), store);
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
    QFETCH(QByteArray, raw);
    const QByteArray store = storeWith(Keys[key], raw);
    m_config->writeStore(store);
    const qsizetype mainForm = store.indexOf("[MainForm]");
    const QByteArray mainFormLines = store.mid(mainForm, store.indexOf("[OptionsForm]") - mainForm);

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
    // What the dialog wrote reads back; the clock window's position is kept byte for byte.
    const QByteArray after = m_config->readStore();
    QVERIFY(after.contains(mainFormLines));
    const TRegIniFile reread(QStringLiteral("quorvel.ini"));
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

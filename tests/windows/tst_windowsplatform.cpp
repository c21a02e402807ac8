// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

// The Windows platform: the shell's open with the texts as given, the drives, the
// directory texts in the Windows form.
#include "platform/Platform.h"
#include "platform/text/Translations.h"
#include "platform/widgets/DriveComboBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

class TestWindowsPlatform : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void directoryTexts();
    void drivesAreTheDriveLetters();
    void shellOpenStartsTheProgramWithItsTexts_data();
    void shellOpenStartsTheProgramWithItsTexts();
    void emptyFileOpensNothing();
    void languageFromTheDisplayLanguage();
    void qtsOwnTextsFollowTheLanguage();

private:
    // Kept for the whole test: a started program holds its file and its working directory
    // until it has ended, and Windows removes neither before.
    QTemporaryDir m_program;
    QTemporaryDir m_work;
    QString m_recorder;
};

void TestWindowsPlatform::initTestCase()
{
    QVERIFY(m_program.isValid() && m_work.isValid());
    m_recorder = m_program.filePath(QStringLiteral("recorder.exe"));
    QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QLatin1String("/recorder.exe"), m_recorder));
}

void TestWindowsPlatform::directoryTexts()
{
    QCOMPARE(platform().defaultProgramDirectory(), QStringLiteral("c:\\"));
    QCOMPARE(platform().directoryText(QStringLiteral("C:/Users/a b")), QStringLiteral("C:\\Users\\a b"));
    QCOMPARE(platform().directoryText(QStringLiteral("C:/")), QStringLiteral("C:\\"));
}

void TestWindowsPlatform::drivesAreTheDriveLetters()
{
    const QList<DriveComboBox::Drive> drives = platform().mountedDrives();
    QStringList roots;
    for (const DriveComboBox::Drive& d : drives)
        roots << d.root;
    QVERIFY2(roots.contains(QStringLiteral("C:/")), qPrintable(roots.join(' ')));
    const QString system = QDir::rootPath();
    QVERIFY2(roots.contains(system, Qt::CaseInsensitive), qPrintable(system));
    DriveComboBox box;
    const int c = box.findData(QStringLiteral("C:/"));
    QVERIFY(c >= 0);
    QVERIFY2(box.itemText(c).startsWith(QLatin1String("C:\\")), qPrintable(box.itemText(c)));
}

void TestWindowsPlatform::shellOpenStartsTheProgramWithItsTexts_data()
{
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("quoted with blanks") << "\"a b\"" << QStringList { "a b" };
    QTest::newRow("two quotes") << "\"\"" << QStringList { "" };
    QTest::newRow("inner quotes doubled") << "\"say \"\"hi\"\"\"" << QStringList { "say \"hi\"" };
    QTest::newRow("two words") << "x y" << QStringList { "x", "y" };
}

void TestWindowsPlatform::shellOpenStartsTheProgramWithItsTexts()
{
    QFETCH(QString, parameters);
    QFETCH(QStringList, arguments);
    // A working directory of its own, with a blank in its name.
    const QString work = m_work.filePath(QStringLiteral("work %1").arg(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(work));
    const QString record = m_program.filePath(QStringLiteral("record.txt"));
    QFile::remove(record);
    platform().shellExecute(
        QDir::toNativeSeparators(m_recorder), parameters, QDir::toNativeSeparators(work), SW_SHOW);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 20000);
    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList expected { QLatin1String("dir=") + QDir::toNativeSeparators(work) };
    for (const QString& a : arguments)
        expected << QLatin1String("arg=") + a;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), expected.size());
    QCOMPARE(lines.first().compare(expected.first(), Qt::CaseInsensitive), 0);
    QCOMPARE(lines.mid(1), expected.mid(1));
}

void TestWindowsPlatform::emptyFileOpensNothing()
{
    const QString work = m_work.filePath(QStringLiteral("empty"));
    QVERIFY(QDir().mkpath(work));
    platform().shellExecute(QString(), QStringLiteral("\"\""), QDir::toNativeSeparators(work), SW_SHOW);
    // Nothing to wait for: a while in which nothing may appear.
    QTest::qWait(500);
    QVERIFY(QDir(work).isEmpty());
}

// Windows sets none of the variables: its display language chooses. Wine takes the display
// language from the locale it runs in, German here (the test's environment); the variables
// that it hands on from there are what Windows lacks.
void TestWindowsPlatform::languageFromTheDisplayLanguage()
{
    for (const char* name : { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" })
        qunsetenv(name);
    QCOMPARE(QLocale::system().uiLanguages().value(0), QStringLiteral("de-DE"));
    QCOMPARE(messageLanguages().value(0), QStringLiteral("de_DE"));
    QCOMPARE(installTranslations(messageLanguages()), QStringLiteral("de_DE"));
    QCOMPARE(QCoreApplication::translate("TForm4", "Options"), QStringLiteral("Optionen"));
    installTranslations({});
}

// Qt finds its translations beside the program, where the package has them.
void TestWindowsPlatform::qtsOwnTextsFollowTheLanguage()
{
    QCOMPARE(installTranslations({ QStringLiteral("de_DE") }), QStringLiteral("de_DE"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    QCOMPARE(installTranslations({ QStringLiteral("fr") }), QStringLiteral("fr"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annuler"));
    installTranslations({});
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

QTEST_MAIN(TestWindowsPlatform)
#include "tst_windowsplatform.moc"

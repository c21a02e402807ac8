// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

// The Windows platform: the shell's open with the texts as given, the drives, the
// directory texts in the Windows form, a share that does not answer, the end after the
// launch.
#include "platform/AwayFromGui.h"
#include "platform/Platform.h"
#include "platform/text/Translations.h"
#include "platform/widgets/DriveComboBox.h"

#include <cstdio>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <windows.h>

namespace {

// The share that does not answer until the release file is made (scripts/windows.sh
// mounts it, and shows the folder "work" on it once it answers); empty without one.
QString hangingShare()
{
    return qEnvironmentVariable("SOLVANE_HANGING_SHARE");
}

}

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
    void aShareThatDoesNotAnswerHoldsNoRead();
    void theProcessEndsAfterTheLaunch();
    void anOpenUnderWayOutlivesTheCaller();

    void cleanupTestCase();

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

// A folder or file read on the share gives no answer within its wait, and while that read
// has not answered, a second is not even tried: no thread more is held there.
void TestWindowsPlatform::aShareThatDoesNotAnswerHoldsNoRead()
{
    const QString share = hangingShare();
    if (share.isEmpty()) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("no share that does not answer (scripts/windows.sh test mounts one)");
        QSKIP("no share that does not answer (scripts/windows.sh test mounts one)");
    }
    QCOMPARE(platform().listFolder(share + QLatin1String("\\work"), 300).outcome,
        FolderListing::Outcome::NoAnswer);
    const int held = awayThreads().activeThreadCount();
    QVERIFY(held >= 1);
    QCOMPARE(platform().listFolder(share + QLatin1String("\\other"), 300).outcome,
        FolderListing::Outcome::NoAnswer);
    QVERIFY(!platform().readRegularFiles({ share + QLatin1String("\\skin.bmp") }, 64, 300));
    QCOMPARE(awayThreads().activeThreadCount(), held);
    // The rest of the file system answers meanwhile.
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("a.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const FolderListing local = platform().listFolder(folder.path(), 300);
    QCOMPARE(local.outcome, FolderListing::Outcome::Read);
    QCOMPARE(local.entries.size(), 1);
}

// Claimed launch, then a main thread held for good (a display or a share that does not
// answer): the process ends by itself, with status 0.
void TestWindowsPlatform::theProcessEndsAfterTheLaunch()
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--end-after-launch") });
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
}

// An open whose working directory is on the share: the caller is answered after its wait
// with nothing to report; the end after the launch waits for the open; once the share
// answers, the program starts there and the process ends.
void TestWindowsPlatform::anOpenUnderWayOutlivesTheCaller()
{
    const QString share = hangingShare();
    const QString release = qEnvironmentVariable("SOLVANE_SHARE_RELEASE");
    if (share.isEmpty() || release.isEmpty()) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("no share that does not answer (scripts/windows.sh test mounts one)");
        QSKIP("no share that does not answer (scripts/windows.sh test mounts one)");
    }
    const QString record = m_program.filePath(QStringLiteral("record.txt"));
    QFile::remove(record);
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--open-then-end"), QDir::toNativeSeparators(m_recorder),
            share + QLatin1String("\\work") });
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += child.readAll()).contains("answer="), 20000);
    // Standard error is in text mode: its line ends are CR LF.
    said.replace("\r\n", "\n");
    QVERIFY2(said.contains("its file system does not answer yet; the program starts once it does\n"
                           "answer=\n"),
        said.constData());
    // The end after the launch has come and gone by now: the check is that nothing ends.
    QVERIFY(!child.waitForFinished(1000));
    QVERIFY(!QFile::exists(record));
    QFile releaseFile(release);
    QVERIFY(releaseFile.open(QIODevice::WriteOnly));
    releaseFile.close();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(child.state(), QProcess::NotRunning, 30000);
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString first = QString::fromUtf8(file.readLine()).trimmed();
    QCOMPARE(first.compare(QLatin1String("dir=") + share + QLatin1String("\\work"), Qt::CaseInsensitive), 0);
}

// What waits on the share ends with it, the test's own reads among them.
void TestWindowsPlatform::cleanupTestCase()
{
    const QString release = qEnvironmentVariable("SOLVANE_SHARE_RELEASE");
    if (release.isEmpty())
        return;
    QFile releaseFile(release);
    QVERIFY(releaseFile.open(QIODevice::WriteOnly));
}

int main(int argc, char** argv)
{
    // The children of the checks of the end after the launch.
    if (argc >= 2 && qstrcmp(argv[1], "--end-after-launch") == 0) {
        platform().endProcessAfter(200);
        Sleep(INFINITE);
        return 3;
    }
    if (argc == 4 && qstrcmp(argv[1], "--open-then-end") == 0) {
        QCoreApplication application(argc, argv);
        const QString answer = platform().shellExecute(QString::fromLocal8Bit(argv[2]),
            QStringLiteral("\"\""), QString::fromLocal8Bit(argv[3]), SW_SHOW);
        std::fprintf(stderr, "answer=%s\n", qPrintable(answer));
        std::fflush(stderr);
        platform().endProcessAfter(100);
        Sleep(INFINITE);
        return 3;
    }
    QApplication application(argc, argv);
    TestWindowsPlatform test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowsplatform.moc"

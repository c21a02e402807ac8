// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

// Lines on standard error: control characters and NUL quoted, so a value of the user's
// own neither cuts a line short nor breaks it in two.
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/ShellOpen.h"
#include "platform/text/ErrorLine.h"

#include <cstdio>
#include <QTemporaryFile>
#include <QtTest>
#include <unistd.h>

namespace {

// What the function writes to standard error, read back from a file put in its place.
template <typename Write> QByteArray capturedStandardError(Write write)
{
    QTemporaryFile file;
    if (!file.open())
        return "cannot capture";
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(file.handle(), STDERR_FILENO);
    write();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    file.seek(0);
    return file.readAll();
}

}

class TestErrorLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void quotesControlCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << QStringLiteral("'7' is a; #value=\\ \"x\"")
                               << QStringLiteral("'7' is a; #value=\\ \"x\"");
        QTest::newRow("nul") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b"))
                             << QStringLiteral("a\\x00b");
        QTest::newRow("line ends and tab") << QStringLiteral("a\nb\rc\td") << QStringLiteral("a\\nb\\rc\\td");
        QTest::newRow("escape sequence") << QStringLiteral("\x1b[2J") << QStringLiteral("\\x1b[2J");
        QTest::newRow("delete and c1")
            << QString(QChar(0x7f)) + QChar(0x9b) + QChar(0x85) << QStringLiteral("\\x7f\\x9b\\x85");
        QTest::newRow("non-ascii kept")
            << QStringLiteral("Grüße ☺ \u00a0") << QStringLiteral("Grüße ☺ \u00a0");
    }
    void quotesControlCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QString, quoted);
        QCOMPARE(quotedControlCharacters(text), quoted);
    }

    // The error report's line on standard error (without a box: no GUI application here).
    void errorReportKeepsTheWholeText()
    {
        LinuxPlatform platform;
        const QString text
            = QStringLiteral("'7") + QChar(0) + QStringLiteral("x\n' is not a valid integer value");
        const QByteArray written = capturedStandardError([&] { platform.reportError(text); });
        QCOMPARE(written, QByteArray("Solvane: '7\\x00x\\n' is not a valid integer value\n"));
    }

    // A text shown translated is written as its English line.
    void errorReportWritesItsLine()
    {
        LinuxPlatform platform;
        const QByteArray written = capturedStandardError([&] {
            platform.reportError(
                QStringLiteral("Das Verzeichnis „/x“ lässt sich nicht öffnen: es antwortet nicht"),
                QStringLiteral("Cannot open the directory \"/x\": it does not answer"));
        });
        QCOMPARE(written, QByteArray("Solvane: Cannot open the directory \"/x\": it does not answer\n"));
    }

    void launchFailureIsOneLine()
    {
        const QByteArray written = capturedStandardError(
            [] { shellOpen(QStringLiteral("a\nb"), QString(), QStringLiteral("/nonexistent\x01")); });
        QCOMPARE(written.count('\n'), 1);
        QVERIFY2(written.contains("\"a\\nb\"") && written.contains("\"/nonexistent\\x01\""), written);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Solvane"));
    TestErrorLine test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_errorline.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "support/RecordingPlatform.h"

#include "platform/Application.h"
#include "platform/Errors.h"
#include "platform/linux/LinuxPlatform.h"

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <stdexcept>

// Every exception that leaves an event handler reaches the default error report, and
// the application runs on.
class TestApplication : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void title();
    void handlerErrorsReachTheReport();
    void runReportedGoesOn();
    void reportsAreNotRepeated();
    void theReportIsAModalErrorBox();
    void aLongReportFitsTheScreen_data();
    void aLongReportFitsTheScreen();
};

void TestApplication::title()
{
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Solvane"));
    QVERIFY(!QGuiApplication::quitOnLastWindowClosed());
    // The desktop matches the window (its Wayland app id) to the installed desktop entry by
    // name: the metainfo the build makes is named for it and launches that entry.
    const QString id = QGuiApplication::desktopFileName();
    QFile metainfo(qEnvironmentVariable("SOLVANE_BUILD_DIR") + QStringLiteral("/packaging/") + id
        + QStringLiteral(".metainfo.xml"));
    QVERIFY2(metainfo.open(QIODevice::ReadOnly), qPrintable(metainfo.fileName()));
    const QByteArray text = metainfo.readAll();
    QVERIFY(text.contains("<id>" + id.toLatin1() + "</id>"));
    QVERIFY(text.contains("<launchable type=\"desktop-id\">" + id.toLatin1() + ".desktop</launchable>"));
}

void TestApplication::handlerErrorsReachTheReport()
{
    ScopedRecordingPlatform recorder;
    int afterwards = 0;
    QTimer::singleShot(0, [] { throw StoreError(QStringLiteral("Failed to set data for 'Left'")); });
    QTimer::singleShot(0, [] { throw std::runtime_error("plain"); });
    QTimer::singleShot(0, [] { throw 42; });
    QTimer::singleShot(10, [&] {
        ++afterwards;
        QCoreApplication::exit(0);
    });
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(5000);
    QCOMPARE(QCoreApplication::exec(), 0);
    QCOMPARE(afterwards, 1);
    QCOMPARE(recorder->errors, QStringList({ "Failed to set data for 'Left'", "plain", "Unknown error" }));
}

void TestApplication::runReportedGoesOn()
{
    ScopedRecordingPlatform recorder;
    QStringList steps;
    runReported([&] {
        steps << "first";
        throw ConvertError(QStringLiteral("'x' is not a valid integer value"));
    });
    runReported([&] { steps << "second"; });
    QCOMPARE(steps, QStringList({ "first", "second" }));
    QCOMPARE(recorder->errors, QStringList { "'x' is not a valid integer value" });
}

void TestApplication::reportsAreNotRepeated()
{
    ScopedRecordingPlatform recorder;
    // Each report holds a nested loop open, as the box does; what runs under it may report again.
    recorder->reportHoldMsecs = 200;
    const QString top = QStringLiteral("Failed to set data for 'Top'");
    const QString left = QStringLiteral("Failed to set data for 'Left'");
    QTimer::singleShot(50, [&] {
        reportError(top);
        reportError(left);
    });
    reportError(top);
    QCOMPARE(recorder->errors, QStringList({ top, left }));
    // Once its box is closed, the same text is shown again.
    reportError(top);
    QCOMPARE(recorder->errors.size(), 3);

    // A source that recurs by itself shows each distinct text once for the life of its memory.
    recorder->errors.clear();
    recorder->reportHoldMsecs = 0;
    ReportedTexts reported;
    const QString bad = QStringLiteral("'abc' is not a valid integer value");
    for (int second = 0; second < 3; ++second)
        reportError(bad, &reported);
    reportError(QStringLiteral("'zz' is not a valid integer value"), &reported);
    ReportedTexts anotherRun;
    reportError(bad, &anotherRun);
    QCOMPARE(recorder->errors, QStringList({ bad, "'zz' is not a valid integer value", bad }));
}

void TestApplication::theReportIsAModalErrorBox()
{
    // The platform of a real run: reportError() shows its QMessageBox.
    QVERIFY(dynamic_cast<LinuxPlatform*>(&platform()));
    QMessageBox* seen = nullptr;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    bool repeatShownAgain = true;
    QTimer::singleShot(0, [&] {
        seen = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!seen)
            return;
        title = seen->windowTitle();
        text = seen->text();
        icon = seen->icon();
        buttons = int(seen->buttons().size());
        // The same fault again, while its box is still open, adds no second box.
        reportError(QStringLiteral("Failed to set data for 'Top'"));
        repeatShownAgain = QApplication::activeModalWidget() != seen;
        seen->button(QMessageBox::Ok)->click();
    });
    reportError(QStringLiteral("Failed to set data for 'Top'"));
    QVERIFY(seen);
    QCOMPARE(title, QStringLiteral("Solvane"));
    QCOMPARE(text, QStringLiteral("Failed to set data for 'Top'"));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, 1);
    QVERIFY(!repeatShownAgain);
}

void TestApplication::aLongReportFitsTheScreen_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("deep path") << QStringLiteral("/x").repeated(5000);
    QTest::newRow("one long name") << QLatin1Char('/') + QStringLiteral("y").repeated(10000);
}

// A stored path can be thousands of characters long: the box that names it still fits the
// screen with its button, and shows the path's start and end.
void TestApplication::aLongReportFitsTheScreen()
{
    QFETCH(QString, path);
    QVERIFY(dynamic_cast<LinuxPlatform*>(&platform()));
    const QString message
        = QStringLiteral("Cannot open the directory \"%1\": No such file or directory").arg(path);
    QRect box, screen;
    QString text;
    QTimer::singleShot(0, [&] {
        auto* seen = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!seen)
            return;
        box = seen->frameGeometry();
        screen = seen->screen()->availableGeometry();
        text = seen->text();
        seen->button(QMessageBox::Ok)->click();
    });
    platform().reportError(message);
    QVERIFY(box.isValid());
    QVERIFY2(box.height() <= screen.height() && box.width() <= screen.width(),
        qPrintable(QStringLiteral("box %1x%2 on a screen of %3x%4")
                       .arg(box.width())
                       .arg(box.height())
                       .arg(screen.width())
                       .arg(screen.height())));
    QVERIFY(text.startsWith(message.left(40)));
    QVERIFY(text.endsWith(message.right(40)));
}

int main(int argc, char** argv)
{
    Application app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_application.moc"

#include "support/RecordingPlatform.h"

#include "platform/Application.h"
#include "platform/Errors.h"
#include "platform/linux/LinuxPlatform.h"

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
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
    void theReportIsAModalErrorBox();
};

void TestApplication::title()
{
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Solvane"));
    QVERIFY(!QGuiApplication::quitOnLastWindowClosed());
    // The desktop matches the window (its Wayland app id) to the installed desktop entry by name.
    const QString entry = qEnvironmentVariable("SOLVANE_SOURCE_DIR") + QStringLiteral("/packaging/")
        + QGuiApplication::desktopFileName() + QStringLiteral(".desktop");
    QVERIFY2(QFile::exists(entry), qPrintable(entry));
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
    QCOMPARE(recorder->errors,
             QStringList({ "Failed to set data for 'Left'", "plain", "Unknown error" }));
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

void TestApplication::theReportIsAModalErrorBox()
{
    LinuxPlatform real;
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
        real.reportError(QStringLiteral("Failed to set data for 'Top'"));
        repeatShownAgain = QApplication::activeModalWidget() != seen;
        seen->button(QMessageBox::Ok)->click();
    });
    real.reportError(QStringLiteral("Failed to set data for 'Top'"));
    QVERIFY(seen);
    QCOMPARE(title, QStringLiteral("Solvane"));
    QCOMPARE(text, QStringLiteral("Failed to set data for 'Top'"));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, 1);
    QVERIFY(!repeatShownAgain);
}

int main(int argc, char** argv)
{
    Application app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_application.moc"

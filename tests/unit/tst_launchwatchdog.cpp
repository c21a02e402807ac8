// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

// The launch watch of the clock window: when the GUI thread misses the start minute's tick
// (a display that stopped reading blocks it), the watch launches on its own thread, once,
// and has the window closed. The test thread plays the blocked GUI thread: between its
// ticks it does not return to the event loop while the watch's thread checks.
#include "support/RecordingPlatform.h"
#include "support/TempConfig.h"

#include "app/LaunchWatchdog.h"
#include "app/Unit1.h"
#include "platform/widgets/LabelControl.h"

#include <memory>
#include <QTest>

class TestLaunchWatchdog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void missedTickAtTheStartMinute_data();
    void missedTickAtTheStartMinute();
    void lateTickAfterTheWatchLaunchesNothing();
    void noLaunchAfterTheWindowClosed();
    void startUpIsNoMissedTick();

private:
    RecordingPlatform& recorder() { return **m_platform; }
    void setClock(const QTime& time) { recorder().now = QDateTime(QDate(2026, 12, 18), time); }
    void guiTick(TForm1& form)
    {
        form.handleTick();
        QCoreApplication::sendPostedEvents();
    }
    void watchCheck()
    {
        QVERIFY(recorder().threadTicker);
        recorder().threadTicker->tick();
    }
    // The form after one tick and one check at 07:29:59, with the start time hour:30.
    std::unique_ptr<TForm1> formBeforeTheStartMinute(const QByteArray& hour);

    std::unique_ptr<TempConfig> m_config;
    std::unique_ptr<ScopedRecordingPlatform> m_platform;
};

void TestLaunchWatchdog::init()
{
    m_config = std::make_unique<TempConfig>();
    QVERIFY(m_config->isValid());
    m_platform = std::make_unique<ScopedRecordingPlatform>();
}

void TestLaunchWatchdog::cleanup()
{
    m_platform.reset();
    m_config.reset();
}

std::unique_ptr<TForm1> TestLaunchWatchdog::formBeforeTheStartMinute(const QByteArray& hour)
{
    m_config->writeStore(
        "[Options]\nhour=\"" + hour + "\"\nmin=\"30\"\nfile=\"/bin/prog\"\nparams=\"a b\"\n");
    setClock(QTime(7, 29, 59, 5));
    auto form = std::make_unique<TForm1>();
    guiTick(*form);
    setClock(QTime(7, 29, 59, 500));
    watchCheck();
    return form;
}

void TestLaunchWatchdog::missedTickAtTheStartMinute_data()
{
    QTest::addColumn<QByteArray>("hour");
    QTest::addColumn<bool>("guiTicks");
    QTest::addColumn<int>("launches");
    QTest::newRow("tick blocked: the watch launches") << QByteArray("7") << false << 1;
    QTest::newRow("tick on time: the tick launches") << QByteArray("07") << true << 1;
    QTest::newRow("tick blocked, another minute") << QByteArray("08") << false << 0;
    QTest::newRow("tick blocked, start hour no number") << QByteArray("x") << false << 0;
}

void TestLaunchWatchdog::missedTickAtTheStartMinute()
{
    QFETCH(QByteArray, hour);
    QFETCH(bool, guiTicks);
    QFETCH(int, launches);
    auto form = formBeforeTheStartMinute(hour);
    const QStringList errorsBefore = recorder().errors;

    setClock(QTime(7, 30, 0, 5));
    if (guiTicks)
        guiTick(*form);
    setClock(QTime(7, 30, 0, 500));
    watchCheck();

    QCOMPARE(recorder().launches.size(), launches);
    // The watch reports nothing in boxes: the tick reports a bad start time.
    QCOMPARE(recorder().errors, errorsBefore);
    if (launches == 0) {
        QCOMPARE(recorder().endDeadlines, QList<int>());
        QCoreApplication::sendPostedEvents();
        QVERIFY(!form->isClosed());
        return;
    }
    const RecordingPlatform::Launch launch = recorder().launches.first();
    QCOMPARE(launch.fromGuiThread, guiTicks);
    QCOMPARE(launch.file, QStringLiteral("/bin/prog"));
    QCOMPARE(launch.parameters, QStringLiteral("\"a b\""));
    // The process ends soon after the launch, whether or not the window can close.
    QCOMPARE(recorder().endDeadlines, QList<int> { LaunchWatchdog::EndDeadlineMsecs });
    QCoreApplication::sendPostedEvents();
    QVERIFY(form->isClosed());
}

void TestLaunchWatchdog::lateTickAfterTheWatchLaunchesNothing()
{
    auto form = formBeforeTheStartMinute("7");
    setClock(QTime(7, 30, 0, 500));
    watchCheck();
    QCOMPARE(recorder().launches.size(), 1);
    // The GUI thread comes back within the minute before the watch's close has arrived.
    setClock(QTime(7, 30, 0, 900));
    form->handleTick();
    QCOMPARE(recorder().launches.size(), 1);
    QCOMPARE(form->Time->text(), QStringLiteral("07:30:00"));
    QCoreApplication::sendPostedEvents();
    QVERIFY(form->isClosed());
    setClock(QTime(7, 30, 1, 500));
    watchCheck();
    QCOMPARE(recorder().launches.size(), 1);
    QCOMPARE(recorder().endDeadlines.size(), 1);
}

void TestLaunchWatchdog::noLaunchAfterTheWindowClosed()
{
    auto form = formBeforeTheStartMinute("7");
    form->close();
    QVERIFY(form->isClosed());
    setClock(QTime(7, 30, 0, 500));
    watchCheck();
    setClock(QTime(7, 30, 1, 500));
    watchCheck();
    QVERIFY(recorder().launches.isEmpty());
}

void TestLaunchWatchdog::startUpIsNoMissedTick()
{
    // Started within the start minute: until the first tick the GUI thread is still
    // starting up, and the watch leaves the launch to that tick.
    m_config->writeStore("[Options]\nhour=\"7\"\nmin=\"30\"\nfile=\"/bin/prog\"\n");
    setClock(QTime(7, 30, 10, 500));
    auto form = std::make_unique<TForm1>();
    watchCheck();
    setClock(QTime(7, 30, 11, 500));
    watchCheck();
    QVERIFY(recorder().launches.isEmpty());
    setClock(QTime(7, 30, 12, 5));
    guiTick(*form);
    QCOMPARE(recorder().launches.size(), 1);
    QVERIFY(recorder().launches.first().fromGuiThread);
}

QTEST_MAIN(TestLaunchWatchdog)
#include "tst_launchwatchdog.moc"

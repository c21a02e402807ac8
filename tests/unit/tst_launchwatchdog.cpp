// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

// The launch watch of the clock window: it sleeps until the start minute, and when the GUI
// thread misses the start minute's tick there (a display that stopped reading blocks it),
// it launches on its own thread, once, and has the window closed. The test thread plays the
// blocked GUI thread: between its ticks it does not return to the event loop while the
// watch's thread checks. The clock is in a zone with daylight-saving time.
#include "support/RecordingPlatform.h"
#include "support/ScopedEnvironment.h"
#include "support/StderrCapture.h"
#include "support/TempConfig.h"

#include "app/LaunchWatchdog.h"
#include "app/Unit1.h"
#include "options/Unit4.h"
#include "platform/widgets/LabelControl.h"
#include "settings/Schedule.h"

#include <ctime>
#include <memory>
#include <QLineEdit>
#include <QTest>

class TestLaunchWatchdog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void armedBeforeTheStartMinute_data();
    void armedBeforeTheStartMinute();
    void wakesOnlyAroundTheStartMinute();
    void followsTheSchedule();
    void followsTheClockAndTheZone();

    void missedTickAtTheStartMinute_data();
    void missedTickAtTheStartMinute();
    void lateWakeIsNoMissedTick();
    void lateTickAfterTheWatchLaunchesNothing();
    void noLaunchAfterTheWindowClosed();
    void startUpIsNoMissedTick();

private:
    RecordingPlatform& recorder() { return **m_platform; }
    void setClock(const QTime& time) { recorder().now = QDateTime(QDate(2026, 12, 18), time); }
    void setClockUtc(const QDateTime& utc) { recorder().now = utc.toLocalTime(); }
    void guiTick(TForm1& form)
    {
        form.handleTick();
        QCoreApplication::sendPostedEvents();
    }
    // The watch's alarm calls when its instant has come by the clock; whether it did.
    bool watchWakes()
    {
        ManualWallClockAlarm* alarm = recorder().alarm;
        return alarm && alarm->fireIfDue();
    }
    // The instant the watch sleeps until, as a time of UTC; invalid when it is not set.
    QDateTime armedAt()
    {
        const std::optional<qint64> at = recorder().alarm ? recorder().alarm->armedAt() : std::nullopt;
        return at ? QDateTime::fromMSecsSinceEpoch(*at, Qt::UTC) : QDateTime();
    }
    // The form after one tick and one check at 07:29:59, with the start time hour:30.
    std::unique_ptr<TForm1> formBeforeTheStartMinute(const QByteArray& hour);

    std::unique_ptr<TempConfig> m_config;
    std::unique_ptr<ScopedRecordingPlatform> m_platform;
    std::unique_ptr<ScopedEnvironment> m_zone;
};

namespace {

QDateTime utc(int year, int month, int day, int hour, int minute, int second = 0, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::UTC);
}

}

void TestLaunchWatchdog::init()
{
    // Central European time: UTC+1, UTC+2 from the last Sunday of March to the last of October.
    m_zone = std::make_unique<ScopedEnvironment>("TZ", QByteArray("Europe/Berlin"));
    tzset();
    m_config = std::make_unique<TempConfig>();
    QVERIFY(m_config->isValid());
    m_platform = std::make_unique<ScopedRecordingPlatform>();
}

void TestLaunchWatchdog::cleanup()
{
    m_platform.reset();
    m_config.reset();
    m_zone.reset();
    tzset();
}

void TestLaunchWatchdog::armedBeforeTheStartMinute_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QByteArray>("hour");
    QTest::addColumn<QByteArray>("minute");
    // One second before the start minute, CheckDelayMsecs after that second; invalid: none.
    QTest::addColumn<QDateTime>("armed");

    // 2026-12-18, winter time.
    QTest::newRow("later today") << utc(2026, 12, 18, 5, 0) << QByteArray("7") << QByteArray("30")
                                 << utc(2026, 12, 18, 6, 29, 59, 300);
    QTest::newRow("tomorrow") << utc(2026, 12, 18, 11, 0) << QByteArray("07") << QByteArray("30")
                              << utc(2026, 12, 19, 6, 29, 59, 300);
    QTest::newRow("across midnight") << utc(2026, 12, 18, 22, 0) << QByteArray("0") << QByteArray("0")
                                     << utc(2026, 12, 18, 22, 59, 59, 300);
    QTest::newRow("within the minute: its next second") << utc(2026, 12, 18, 6, 30,
        10) << QByteArray("7") << QByteArray("30") << utc(2026, 12, 18, 6, 30, 10, 300);
    QTest::newRow("the minute's last check passed") << utc(2026, 12, 18, 6, 30, 59, 400) << QByteArray("7")
                                                    << QByteArray("30") << utc(2026, 12, 19, 6, 29, 59, 300);
    // Summer time begins on 2026-03-29: 02:00 CET becomes 03:00 CEST.
    QTest::newRow("after summer time began")
        << utc(2026, 3, 28, 11, 0) << QByteArray("3") << QByteArray("30") << utc(2026, 3, 29, 1, 29, 59, 300);
    QTest::newRow("before summer time began")
        << utc(2026, 3, 28, 11, 0) << QByteArray("1") << QByteArray("30") << utc(2026, 3, 29, 0, 29, 59, 300);
    QTest::newRow("a minute the clock skips: the next day's") << utc(2026, 3, 28, 23,
        30) << QByteArray("2") << QByteArray("30") << utc(2026, 3, 30, 0, 29, 59, 300);
    // Summer time ends on 2026-10-25: 03:00 CEST becomes 02:00 CET, 02:30 comes twice.
    QTest::newRow("a minute the clock shows twice: the first") << utc(2026, 10, 24, 23,
        0) << QByteArray("2") << QByteArray("30") << utc(2026, 10, 25, 0, 29, 59, 300);
    QTest::newRow("a minute the clock shows twice: the second") << utc(2026, 10, 25, 0,
        45) << QByteArray("2") << QByteArray("30") << utc(2026, 10, 25, 1, 29, 59, 300);
    QTest::newRow("after summer time ended") << utc(2026, 10, 24, 12, 0) << QByteArray("7")
                                             << QByteArray("30") << utc(2026, 10, 25, 6, 29, 59, 300);
    // No time of day: nothing to wake for.
    QTest::newRow("hour 24") << utc(2026, 12, 18, 5, 0) << QByteArray("24") << QByteArray("00")
                             << QDateTime();
    QTest::newRow("hour x") << utc(2026, 12, 18, 5, 0) << QByteArray("x") << QByteArray("00") << QDateTime();
    QTest::newRow("minute 60") << utc(2026, 12, 18, 5, 0) << QByteArray("7") << QByteArray("60")
                               << QDateTime();
    QTest::newRow("hour -1") << utc(2026, 12, 18, 5, 0) << QByteArray("-1") << QByteArray("00")
                             << QDateTime();
}

void TestLaunchWatchdog::armedBeforeTheStartMinute()
{
    QFETCH(QDateTime, now);
    QFETCH(QByteArray, hour);
    QFETCH(QByteArray, minute);
    QFETCH(QDateTime, armed);
    m_config->writeStore("[Options]\nhour=\"" + hour + "\"\nmin=\"" + minute + "\"\n");
    setClockUtc(now);
    auto form = std::make_unique<TForm1>();
    QCOMPARE(armedAt(), armed);
}

void TestLaunchWatchdog::wakesOnlyAroundTheStartMinute()
{
    // A day with a healthy GUI thread: the program line cannot be read, so the tick at the
    // start minute reports that and launches nothing, and the day goes on.
    m_config->writeStore("[Options]\nhour=\"7\"\nmin=\"30\"\ndir=\"bad\\qescape\"\n");
    setClock(QTime(12, 0, 0));
    auto form = std::make_unique<TForm1>();
    guiTick(*form);
    const QDateTime end(QDate(2026, 12, 20), QTime(0, 0), Qt::UTC);
    QList<QDateTime> wakes;
    // The watch would say on standard error that it launched, or why it could not.
    StderrCapture watchSays;
    while (armedAt().isValid() && armedAt() < end) {
        const QDateTime at = armedAt();
        // The tick of the second, then the watch's check after it.
        setClockUtc(at.addMSecs(5 - LaunchWatchdog::CheckDelayMsecs));
        guiTick(*form);
        setClockUtc(at);
        QVERIFY(watchWakes());
        wakes << at;
        QVERIFY(wakes.size() < 1000);
    }
    // One second before the start minute and each second of it, then the next day's.
    QCOMPARE(wakes.size(), 61);
    QCOMPARE(wakes.first(), utc(2026, 12, 19, 6, 29, 59, 300));
    QCOMPARE(wakes.last(), utc(2026, 12, 19, 6, 30, 59, 300));
    for (qsizetype i = 1; i < wakes.size(); ++i)
        QCOMPARE(wakes[i - 1].msecsTo(wakes[i]), 1000);
    QCOMPARE(armedAt(), utc(2026, 12, 20, 6, 29, 59, 300));
    QVERIFY(recorder().launches.isEmpty());
    QVERIFY(!form->isClosed());
    QCOMPARE(recorder().errors, QStringList { "Invalid data type for 'dir'" });
    QCOMPARE(watchSays.text(), QByteArray());
}

void TestLaunchWatchdog::followsTheSchedule()
{
    m_config->writeStore("[Options]\nhour=\"7\"\nmin=\"30\"\n");
    setClock(QTime(12, 0, 0));
    auto form1 = std::make_unique<TForm1>();
    QCOMPARE(armedAt(), utc(2026, 12, 19, 6, 29, 59, 300));
    // The Options dialog's close sets the schedule.
    auto form4 = std::make_unique<TForm4>(form1->optionsTargets());
    form4->ensureBuilt();
    form4->Edit2->setText(QStringLiteral("13"));
    form4->Edit1->setText(QStringLiteral("5"));
    QVERIFY(form4->close());
    QCOMPARE(armedAt(), utc(2026, 12, 18, 12, 4, 59, 300));
    form1->schedule().setStartTime(QStringLiteral("24"), QStringLiteral("00"));
    QCOMPARE(armedAt(), QDateTime());
    form1->schedule().setStartTime(QStringLiteral("x"), QStringLiteral("00"));
    QCOMPARE(armedAt(), QDateTime());
    form1->schedule().setStartTime(QStringLiteral("11"), QStringLiteral("0"));
    QCOMPARE(armedAt(), utc(2026, 12, 19, 9, 59, 59, 300));
}

void TestLaunchWatchdog::followsTheClockAndTheZone()
{
    m_config->writeStore("[Options]\nhour=\"7\"\nmin=\"30\"\nfile=\"/bin/prog\"\n");
    setClock(QTime(12, 0, 0));
    auto form = std::make_unique<TForm1>();
    guiTick(*form);
    QCOMPARE(armedAt(), utc(2026, 12, 19, 6, 29, 59, 300));

    // The clock set back a day and a half.
    recorder().now = QDateTime(QDate(2026, 12, 17), QTime(6, 0));
    recorder().alarm->changeClock();
    QCOMPARE(armedAt(), utc(2026, 12, 17, 6, 29, 59, 300));

    // Another time zone, at the same instant: the start minute of its clock.
    const QDateTime instant = recorder().now.toUTC();
    m_zone->set(QByteArray("America/New_York"));
    tzset();
    setClockUtc(instant);
    recorder().alarm->changeClock();
    QCOMPARE(armedAt(), utc(2026, 12, 17, 12, 29, 59, 300));

    // Set by hand into the start minute while the GUI thread is blocked: the first check
    // counts the ticks, the next one launches.
    recorder().now = QDateTime(QDate(2026, 12, 17), QTime(7, 30, 10));
    recorder().alarm->changeClock();
    QCOMPARE(armedAt(), utc(2026, 12, 17, 12, 30, 10, 300));
    setClockUtc(armedAt());
    QVERIFY(watchWakes());
    QVERIFY(recorder().launches.isEmpty());
    setClockUtc(armedAt());
    QVERIFY(watchWakes());
    QCOMPARE(recorder().launches.size(), 1);
    QVERIFY(!recorder().launches.first().fromGuiThread);
}

std::unique_ptr<TForm1> TestLaunchWatchdog::formBeforeTheStartMinute(const QByteArray& hour)
{
    m_config->writeStore(
        "[Options]\nhour=\"" + hour + "\"\nmin=\"30\"\nfile=\"/bin/prog\"\nparams=\"a b\"\n");
    setClock(QTime(7, 29, 59, 5));
    auto form = std::make_unique<TForm1>();
    guiTick(*form);
    setClock(QTime(7, 29, 59, LaunchWatchdog::CheckDelayMsecs));
    watchWakes();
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
    setClock(QTime(7, 30, 0, LaunchWatchdog::CheckDelayMsecs));
    watchWakes();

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

void TestLaunchWatchdog::lateWakeIsNoMissedTick()
{
    // The watch's thread comes late to a check, after the next second's tick: the check
    // that follows soon after is no proof that the GUI thread missed one. The ticks cannot
    // read the program line until it is mended after the second one.
    const QByteArray options = "[Options]\nhour=\"7\"\nmin=\"30\"\nfile=\"/bin/prog\"\n";
    m_config->writeStore(options + "dir=\"bad\\qescape\"\n");
    setClock(QTime(7, 29, 59, 5));
    auto form = std::make_unique<TForm1>();
    guiTick(*form);
    setClock(QTime(7, 29, 59, LaunchWatchdog::CheckDelayMsecs));
    QVERIFY(watchWakes());
    setClock(QTime(7, 30, 0, 5));
    guiTick(*form);
    setClock(QTime(7, 30, 1, 5));
    guiTick(*form);
    QCOMPARE(recorder().errors, QStringList { "Invalid data type for 'dir'" });
    m_config->writeStore(options);
    setClock(QTime(7, 30, 1, 150));
    QVERIFY(watchWakes());
    QCOMPARE(armedAt(), QDateTime(QDate(2026, 12, 18), QTime(7, 30, 1, 300)).toUTC());
    setClock(QTime(7, 30, 1, 300));
    QVERIFY(watchWakes());
    QVERIFY(recorder().launches.isEmpty());
    // Blocked from then on: the next second's check launches.
    setClock(QTime(7, 30, 2, 300));
    QVERIFY(watchWakes());
    QCOMPARE(recorder().launches.size(), 1);
}

void TestLaunchWatchdog::lateTickAfterTheWatchLaunchesNothing()
{
    auto form = formBeforeTheStartMinute("7");
    setClock(QTime(7, 30, 0, LaunchWatchdog::CheckDelayMsecs));
    QVERIFY(watchWakes());
    QCOMPARE(recorder().launches.size(), 1);
    // The GUI thread comes back within the minute before the watch's close has arrived.
    setClock(QTime(7, 30, 0, 900));
    form->handleTick();
    QCOMPARE(recorder().launches.size(), 1);
    QCOMPARE(form->Time->text(), QStringLiteral("07:30:00"));
    QCoreApplication::sendPostedEvents();
    QVERIFY(form->isClosed());
    setClock(QTime(7, 30, 1, LaunchWatchdog::CheckDelayMsecs));
    QVERIFY(!watchWakes());
    QCOMPARE(recorder().launches.size(), 1);
    QCOMPARE(recorder().endDeadlines.size(), 1);
}

void TestLaunchWatchdog::noLaunchAfterTheWindowClosed()
{
    auto form = formBeforeTheStartMinute("7");
    QVERIFY(armedAt().isValid());
    form->close();
    QVERIFY(form->isClosed());
    QCOMPARE(armedAt(), QDateTime());
    setClock(QTime(7, 30, 0, 500));
    watchWakes();
    setClock(QTime(7, 30, 1, 500));
    watchWakes();
    QVERIFY(recorder().launches.isEmpty());
}

void TestLaunchWatchdog::startUpIsNoMissedTick()
{
    // Started within the start minute: until the first tick the GUI thread is still
    // starting up, and the watch leaves the launch to that tick.
    m_config->writeStore("[Options]\nhour=\"7\"\nmin=\"30\"\nfile=\"/bin/prog\"\n");
    setClock(QTime(7, 30, 10, 500));
    auto form = std::make_unique<TForm1>();
    setClock(QTime(7, 30, 11, 500));
    QVERIFY(watchWakes());
    setClock(QTime(7, 30, 12, 500));
    QVERIFY(watchWakes());
    QVERIFY(recorder().launches.isEmpty());
    setClock(QTime(7, 30, 12, 505));
    guiTick(*form);
    QCOMPARE(recorder().launches.size(), 1);
    QVERIFY(recorder().launches.first().fromGuiThread);
}

QTEST_MAIN(TestLaunchWatchdog)
#include "tst_launchwatchdog.moc"

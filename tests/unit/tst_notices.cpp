// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "support/RecordingPlatform.h"
#include "support/StderrCapture.h"
#include "support/TempConfig.h"

#include "app/MissedMinute.h"
#include "app/Unit1.h"
#include "platform/LaunchFailure.h"
#include "platform/text/Translations.h"
#include "platform/widgets/LabelControl.h"
#include "settings/Settings.h"

#include <memory>
#include <QTest>

// What the user is told on the desktop: a launch that opened nothing, and a start minute
// that no tick fell within, which is offered and never launched on its own.
class TestNotices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test and before each row of a test with data, as cleanup runs after it, so
    // no store or recorded notification carries over from one row to the next.
    void init();
    void cleanup();

    void startMinuteMissed_data();
    void startMinuteMissed();

    void launchFailureIsNotified_data();
    void launchFailureIsNotified();

    void missedMinuteIsOffered();
    void openNowLaunchesAsTheStartMinute();
    void dismissKeepsWaiting();
    void newerOfferReplacesTheOlder();
    void offerIsWithdrawnWhenTheClockEnds();
    void withoutServiceOneLineOnStandardError();
    void noticesSpeakTheUsersLanguage();

private:
    std::unique_ptr<TForm1> createWindow(const QByteArray& options);
    // Plays one tick of the clock at the given time. A missed minute shows only between two ticks,
    // so a test needs an earlier tick before the one that jumps.
    void tickAt(TForm1& form, const QDateTime& time);
    // The one missed-minute offer of the run, or a failed check.
    const RecordingPlatform::ShownNotification* onlyOffer();

    std::unique_ptr<TempConfig> m_config;
    std::unique_ptr<ScopedRecordingPlatform> m_platform;
};

namespace {

// A local time on a day of December 2026; the tests differ only in the day and the time of day.
QDateTime at(int day, int hour, int minute, int second, int msec = 0)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute, second, msec));
}

}

void TestNotices::init()
{
    m_config = std::make_unique<TempConfig>();
    QVERIFY(m_config->isValid());
    m_platform = std::make_unique<ScopedRecordingPlatform>();
}

// Undoes init in reverse order, the platform before the configuration. The windows are locals of
// the tests and are already gone by then.
void TestNotices::cleanup()
{
    m_platform.reset();
    m_config.reset();
}

std::unique_ptr<TForm1> TestNotices::createWindow(const QByteArray& options)
{
    // The store is written before the window is built, so the window finds the options from its
    // construction on.
    m_config->writeStore("[Options]\n" + options);
    return std::make_unique<TForm1>();
}

void TestNotices::tickAt(TForm1& form, const QDateTime& time)
{
    (*m_platform)->now = time;
    // The tick is called directly instead of waiting for a timer, which leaves the recorded time
    // as the only clock.
    form.handleTick();
    // Delivers what the tick posted to the event queue, so the checks after this call see its
    // effects.
    QCoreApplication::sendPostedEvents();
}

// Gives null when there is no notification or more than one, which the callers check with QVERIFY.
// The pointer leads into the recorder's list, so it must not be used after a tick that may add
// another entry.
const RecordingPlatform::ShownNotification* TestNotices::onlyOffer()
{
    const auto& shown = (*m_platform)->notifications;
    if (shown.size() != 1)
        return nullptr;
    return &shown.first();
}

// A start minute counts as missed when the clock moves forward from before it to its end or later,
// on whatever day between the two ticks, and the new tick is not itself within the start minute.
void TestNotices::startMinuteMissed_data()
{
    QTest::addColumn<QDateTime>("previous");
    QTest::addColumn<QDateTime>("tick");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<bool>("missed");

    QTest::newRow("one second on") << at(18, 7, 29, 58) << at(18, 7, 29, 59) << 7 << 30 << false;
    QTest::newRow("into the minute") << at(18, 7, 29, 59) << at(18, 7, 30, 0) << 7 << 30 << false;
    // The minute lasts until 07:30:59.999, so a jump of an hour and a half that lands there is
    // still in time to launch and nothing is missed.
    QTest::newRow("jump into the minute") << at(18, 6, 0, 0) << at(18, 7, 30, 59, 999) << 7 << 30 << false;
    QTest::newRow("over the minute") << at(18, 7, 29, 58) << at(18, 7, 31, 5) << 7 << 30 << true;
    // The tightest jump that misses: one millisecond before the minute begins to the first moment
    // after it ends.
    QTest::newRow("just over it") << at(18, 7, 29, 59, 999) << at(18, 7, 31, 0) << 7 << 30 << true;
    QTest::newRow("to the minute before") << at(18, 6, 0, 0) << at(18, 7, 29, 59, 999) << 7 << 30 << false;
    // The earlier tick already fell within the minute, so that minute had its chance to launch.
    QTest::newRow("from within it") << at(18, 7, 30, 30) << at(18, 7, 45, 0) << 7 << 30 << false;
    QTest::newRow("from after it") << at(18, 7, 31, 0) << at(18, 9, 0, 0) << 7 << 30 << false;
    // Setting the clock back passes 07:30 in the wrong direction and must not produce an offer.
    QTest::newRow("backwards over it") << at(18, 7, 45, 0) << at(18, 7, 0, 0) << 7 << 30 << false;
    QTest::newRow("backwards a day") << at(19, 8, 0, 0) << at(18, 6, 0, 0) << 7 << 30 << false;
    QTest::newRow("to the next day after it") << at(18, 8, 0, 0) << at(19, 7, 31, 0) << 7 << 30 << true;
    QTest::newRow("to the next day before it") << at(18, 8, 0, 0) << at(19, 7, 29, 0) << 7 << 30 << false;
    QTest::newRow("a whole day on") << at(18, 7, 0, 0) << at(19, 7, 0, 0) << 7 << 30 << true;
    // 07:30 went by on the 16th and the 17th, but the tick lies within the minute on the 18th: the
    // launch is due now, so no older minute is offered.
    QTest::newRow("days asleep, into the minute") << at(15, 8, 0, 0) << at(18, 7, 30, 10) << 7 << 30 << false;
    // The same sleep ending at 07:00 gives a miss, because the minutes of the days between were
    // passed. Looking only at the day of the tick would not find them.
    QTest::newRow("days asleep") << at(15, 8, 0, 0) << at(18, 7, 0, 0) << 7 << 30 << true;
    QTest::newRow("over midnight, start at midnight")
        << at(18, 23, 59, 50) << at(19, 0, 1, 0) << 0 << 0 << true;
    QTest::newRow("into midnight") << at(18, 23, 59, 59) << at(19, 0, 0, 1) << 0 << 0 << false;
    // The start minute belongs to the day of the earlier tick here and to the day of the later
    // tick in the next row, so both sides of midnight have to be considered.
    QTest::newRow("over midnight, start before it")
        << at(18, 23, 50, 0) << at(19, 0, 10, 0) << 23 << 55 << true;
    QTest::newRow("over midnight, start after it") << at(18, 23, 50, 0) << at(19, 0, 10, 0) << 0 << 5 << true;
    QTest::newRow("over midnight, start long after")
        << at(18, 23, 50, 0) << at(19, 0, 10, 0) << 12 << 0 << false;
    // The minute 23:59 ends exactly at midnight, so a tick at 00:00:00 of the next day is already
    // past it.
    QTest::newRow("over the last minute") << at(18, 23, 58, 59) << at(19, 0, 0, 0) << 23 << 59 << true;
    // The clock goes from 01:59:59 straight to 03:00:00, as when it is put forward for summer
    // time; a start at 02:30 gets no tick and counts as missed.
    QTest::newRow("a clock gap swallows it") << at(18, 1, 59, 59) << at(18, 3, 0, 0) << 2 << 30 << true;
    // A span of a whole day contains every valid start minute, so here and in the two rows below
    // the answer can be false only because the hour or minute is out of range.
    QTest::newRow("hour 24") << at(18, 0, 0, 0) << at(19, 0, 0, 0) << 24 << 0 << false;
    QTest::newRow("minute 60") << at(18, 0, 0, 0) << at(19, 0, 0, 0) << 7 << 60 << false;
    QTest::newRow("hour -1") << at(18, 0, 0, 0) << at(19, 0, 0, 0) << -1 << 0 << false;
}

void TestNotices::startMinuteMissed()
{
    QFETCH(QDateTime, previous);
    QFETCH(QDateTime, tick);
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(bool, missed);
    // The leading colons choose the free function; without them the name would mean this test
    // slot.
    QCOMPARE(::startMinuteMissed(previous, tick, hour, minute), missed);
}

void TestNotices::launchFailureIsNotified_data()
{
    QTest::addColumn<QByteArray>("params");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("body");
    QTest::newRow("fails, with parameters") << QByteArray("a b") << "cannot open \"/no/prog\": no such file"
                                            << "/no/prog \"a b\"\ncannot open \"/no/prog\": no such file";
    QTest::newRow("fails, without parameters") << QByteArray() << "cannot open \"/no/prog\": no such file"
                                               << "/no/prog\ncannot open \"/no/prog\": no such file";
    // An empty failure lets the recorded launch succeed, and then no notification is expected.
    QTest::newRow("opens") << QByteArray("a b") << QString() << QString();
}

void TestNotices::launchFailureIsNotified()
{
    QFETCH(QByteArray, params);
    QFETCH(QString, failure);
    QFETCH(QString, body);
    (*m_platform)->launchFailure = failure;
    auto form = createWindow("hour=\"7\"\nmin=\"30\"\nfile=\"/no/prog\"\nparams=\"" + params + "\"\n");
    tickAt(*form, at(18, 7, 30, 0));
    // The tick within the minute makes exactly one attempt, whether or not it fails.
    QCOMPARE((*m_platform)->launches.size(), 1);
    // Solvane ends after the attempt, told or not.
    QVERIFY(form->isClosed());
    const auto& shown = (*m_platform)->notifications;
    if (failure.isEmpty()) {
        QVERIFY(shown.isEmpty());
        return;
    }
    QCOMPARE(shown.size(), 1);
    const Notification& notification = shown.first().notification;
    QCOMPARE(notification.summary, QStringLiteral("Solvane could not start the program"));
    QCOMPARE(notification.body, body);
    // Unlike the offer of a missed minute, the failure has nothing to answer and so carries no
    // buttons.
    QVERIFY(notification.actions.isEmpty());
    QVERIFY(notification.resident);
    // It must outlive Solvane: nothing takes it off the desktop at the end.
    form.reset();
    // The list belongs to the recording platform and not to the window, so it can still be read
    // after the window is gone.
    QVERIFY(!shown.first().withdrawn);
}

void TestNotices::missedMinuteIsOffered()
{
    auto form = createWindow("hour=\"7\"\nmin=\"30\"\nfile=\"/usr/bin/prog\"\nparams=\"a b\"\n");
    tickAt(*form, at(18, 7, 29, 58));
    QVERIFY((*m_platform)->notifications.isEmpty());
    tickAt(*form, at(18, 7, 31, 5));
    const auto* offer = onlyOffer();
    QVERIFY(offer);
    QCOMPARE(offer->notification.summary, QStringLiteral("Missed 07:30"));
    // The offer shows the parameters as they are stored, while the text of a failed launch puts
    // them in quotes.
    QCOMPARE(offer->notification.body, QStringLiteral("/usr/bin/prog a b"));
    const QList<std::pair<QString, QString>> actions { { "open", "Open now" }, { "dismiss", "Dismiss" } };
    QCOMPARE(offer->notification.actions, actions);
    QVERIFY(offer->notification.resident);
    QVERIFY(!offer->withdrawn);
    // Offered, never launched on its own; the clock runs on.
    QVERIFY((*m_platform)->launches.isEmpty());
    QVERIFY(!form->isClosed());
    tickAt(*form, at(18, 7, 31, 6));
    // The tick before this one was already past the minute, so going on from 07:31:05 to 07:31:06
    // makes no second offer.
    QCOMPARE((*m_platform)->notifications.size(), 1);
    QVERIFY((*m_platform)->launches.isEmpty());
}

void TestNotices::openNowLaunchesAsTheStartMinute()
{
    // The file "old" is replaced in the store after the offer appears; a launch that used the
    // values of the start or of the offer would still name it.
    auto form = createWindow("hour=\"7\"\nmin=\"30\"\nfile=\"old\"\n");
    tickAt(*form, at(18, 7, 29, 58));
    tickAt(*form, at(18, 7, 31, 5));
    const auto* offer = onlyOffer();
    QVERIFY(offer);
    // The launch reads the store when it fires, as the start minute's does.
    Settings->WriteString("Options", "file", "/usr/bin/recorder");
    Settings->WriteString("Options", "params", "a b");
    Settings->WriteString("Options", "dir", "/tmp/work dir");
    QVERIFY((*m_platform)->answer(offer->id, "open"));
    // Waits with the event loop running, since the window need not have closed by the time answer
    // returns.
    QTRY_VERIFY(form->isClosed());
    QCOMPARE((*m_platform)->launches.size(), 1);
    const auto launch = (*m_platform)->launches.first();
    QCOMPARE(launch.file, QStringLiteral("/usr/bin/recorder"));
    // The stored value a b reaches the program as one quoted argument.
    QCOMPARE(launch.parameters, QStringLiteral("\"a b\""));
    QCOMPARE(launch.directory, QStringLiteral("/tmp/work dir"));
    QCOMPARE(launch.showCommand, 5);
    QVERIFY((*m_platform)->notifications.first().withdrawn);
}

void TestNotices::dismissKeepsWaiting()
{
    auto form = createWindow("hour=\"7\"\nmin=\"30\"\nfile=\"/usr/bin/prog\"\n");
    tickAt(*form, at(18, 7, 29, 58));
    tickAt(*form, at(18, 7, 31, 5));
    const auto* offer = onlyOffer();
    QVERIFY(offer);
    QVERIFY((*m_platform)->answer(offer->id, "dismiss"));
    QTRY_VERIFY((*m_platform)->notifications.first().withdrawn);
    QVERIFY((*m_platform)->launches.isEmpty());
    QVERIFY(!form->isClosed());
    // The clock runs on to the next start minute, which launches as ever.
    tickAt(*form, at(18, 7, 31, 6));
    QCOMPARE(form->Time->text(), QStringLiteral("07:31:06"));
    // From 07:31:06 to 07:29:59 of the next day is almost a full day but holds no 07:30, so this
    // jump neither launches nor offers anything; the count at the end confirms it.
    tickAt(*form, at(19, 7, 29, 59));
    QVERIFY((*m_platform)->launches.isEmpty());
    tickAt(*form, at(19, 7, 30, 0));
    QCOMPARE((*m_platform)->launches.size(), 1);
    QVERIFY(form->isClosed());
    QCOMPARE((*m_platform)->notifications.size(), 1);
}

// The ticks pass 07:30 twice, on the 18th and again on the 19th, with the first offer unanswered.
// The second offer takes its place, so at most one stays on the desktop.
void TestNotices::newerOfferReplacesTheOlder()
{
    auto form = createWindow("hour=\"7\"\nmin=\"30\"\n");
    tickAt(*form, at(18, 7, 0, 0));
    tickAt(*form, at(18, 8, 0, 0));
    tickAt(*form, at(19, 8, 0, 0));
    const auto& shown = (*m_platform)->notifications;
    QCOMPARE(shown.size(), 2);
    QVERIFY(shown.at(0).withdrawn);
    QVERIFY(!shown.at(1).withdrawn);
    // The older one's answer reaches nobody.
    QVERIFY(!(*m_platform)->answer(shown.at(0).id, "open"));
}

void TestNotices::offerIsWithdrawnWhenTheClockEnds()
{
    auto form = createWindow("hour=\"7\"\nmin=\"30\"\n");
    tickAt(*form, at(18, 7, 0, 0));
    tickAt(*form, at(18, 8, 0, 0));
    QVERIFY(onlyOffer());
    form->close();
    form.reset();
    QVERIFY((*m_platform)->notifications.first().withdrawn);
}

void TestNotices::withoutServiceOneLineOnStandardError()
{
    (*m_platform)->notificationService = false;
    auto form = createWindow("hour=\"7\"\nmin=\"30\"\n");
    // Starts after the window is built, so only what the ticks print is counted.
    StderrCapture capture;
    tickAt(*form, at(18, 7, 29, 58));
    tickAt(*form, at(18, 7, 31, 5));
    tickAt(*form, at(18, 7, 31, 6));
    const QString text = QString::fromLocal8Bit(capture.text());
    // Three ticks but one line: the jump is reported once, and the tick after it adds nothing.
    QCOMPARE(text.count(u'\n'), 1);
    QVERIFY2(text.contains(QLatin1String("missed the start minute 07:30")), qPrintable(text));
    QVERIFY2(
        text.contains(QLatin1String("from 2026-12-18 07:29:58 to 2026-12-18 07:31:05")), qPrintable(text));
    QVERIFY((*m_platform)->launches.isEmpty());
    QVERIFY(!form->isClosed());
}

void TestNotices::noticesSpeakTheUsersLanguage()
{
    QCOMPARE(installTranslations({ "de" }), QStringLiteral("de"));
    (*m_platform)->launchFailure = QStringLiteral("cannot open \"/no/prog\": no such file");
    auto form = createWindow("hour=\"7\"\nmin=\"30\"\nfile=\"/no/prog\"\n");
    tickAt(*form, at(18, 7, 0, 0));
    tickAt(*form, at(18, 8, 0, 0));
    // This tick is within the minute, so it launches and fails. The test thus gets both kinds of
    // notice from one window: the offer of the 18th, then the failure of the 19th.
    tickAt(*form, at(19, 7, 30, 0));
    // Comes before the checks because a failing one leaves the function at once, and the German
    // texts would then stay installed for whatever runs next.
    installTranslations({});
    const auto& shown = (*m_platform)->notifications;
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).notification.summary, QStringLiteral("Verpasst: 07:30"));
    const QList<std::pair<QString, QString>> actions { { "open", "Jetzt öffnen" },
        { "dismiss", "Verwerfen" } };
    QCOMPARE(shown.at(0).notification.actions, actions);
    QCOMPARE(shown.at(1).notification.summary, QStringLiteral("Solvane konnte das Programm nicht starten"));
    // The reason too; standard error keeps it in English.
    QCOMPARE(shown.at(1).notification.body,
        QStringLiteral("/no/prog\n„/no/prog“ lässt sich nicht öffnen: die Datei gibt es nicht"));
}

// Creates an application object, which the window and the event loop used by the waiting checks
// need.
QTEST_MAIN(TestNotices)
#include "tst_notices.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

// The notifications of the Windows platform, under the windows platform plugin: balloons
// of the notification area, shown by the system's tray (Wine's explorer under Wine) and
// answered by a click on them.
#include "app/MissedMinute.h"
#include "app/Unit1.h"
#include "platform/LaunchFailure.h"
#include "platform/Platform.h"
#include "platform/windows/TrayBalloons.h"
#include "platform/windows/WindowsPlatform.h"
#include "settings/Schedule.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QSystemTrayIcon>
#include <qt_windows.h>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// How long the balloons are shown here.
constexpr int ShortMsecs = 1000;

// The cast is to a reference, so under another platform it throws std::bad_cast instead of giving
// a null pointer.
WindowsPlatform& windowsPlatform()
{
    return dynamic_cast<WindowsPlatform&>(platform());
}

// Handed to collectBalloon through the LPARAM of EnumWindows. The process id lets the callback
// leave out this program's own tooltips, which may have the same window class.
struct BalloonSearch {
    DWORD ownProcess;
    QList<HWND> found;
};

BOOL CALLBACK collectBalloon(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<BalloonSearch*>(data);
    // Zeroed, so a failed GetClassNameW leaves an empty name that matches nothing.
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    // The system's tray draws each balloon as a tooltip window of its own process.
    if (IsWindowVisible(window) && process != search->ownProcess
        && QString::fromWCharArray(name).compare(QLatin1String("tooltips_class32"), Qt::CaseInsensitive) == 0)
        search->found.append(window);
    // TRUE keeps the enumeration going, so several balloons at once are counted.
    return TRUE;
}

// The balloons the system shows now.
QList<HWND> shownBalloons()
{
    BalloonSearch search { GetCurrentProcessId(), {} };
    // EnumWindows returns after its last callback, so the address of a local is good for the whole
    // search.
    EnumWindows(collectBalloon, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Clicks at a point of the screen as the user does, with the button given.
void clickAt(const QPoint& point, Qt::MouseButton button)
{
    // The events below carry no position: they act where the cursor stands, on whatever window is
    // on top there. The target must therefore be visible already.
    SetCursorPos(point.x(), point.y());
    INPUT click[2] = {};
    click[0].type = click[1].type = INPUT_MOUSE;
    click[0].mi.dwFlags = button == Qt::LeftButton ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_RIGHTDOWN;
    click[1].mi.dwFlags = button == Qt::LeftButton ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_RIGHTUP;
    // Press and release go in one call, so no other input can come between them.
    SendInput(2, click, sizeof(INPUT));
}

QPoint middleOf(HWND window)
{
    // Screen coordinates, as SetCursorPos wants them: an icon from 100 to 124 across is clicked at
    // 112.
    RECT area;
    GetWindowRect(window, &area);
    return QPoint((area.left + area.right) / 2, (area.top + area.bottom) / 2);
}

BOOL CALLBACK collectTrayIcon(HWND window, LPARAM data)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    // Wine's own notification area, where no other is on the X display.
    if (IsWindowVisible(window) && QString::fromWCharArray(name) == QLatin1String("__winex11_tray_icon"))
        reinterpret_cast<QList<HWND>*>(data)->append(window);
    return TRUE;
}

// The icons the system's notification area shows.
QList<HWND> trayIconWindows()
{
    QList<HWND> found;
    // This window class is Wine's. Where there is no such window the list stays empty: waits for
    // an icon to go then pass at once, while waits for one to appear run out.
    const HWND tray = FindWindowW(L"__winex11_standalone_tray", nullptr);
    if (tray)
        EnumChildWindows(tray, collectTrayIcon, reinterpret_cast<LPARAM>(&found));
    return found;
}

// The icons the program itself holds, as against trayIconWindows, which looks at the system's
// windows. The tests read this list directly after notify or an answer, but wait for the windows,
// which another process draws.
QList<QSystemTrayIcon*> shownIcons()
{
    return windowsPlatform().balloons()->icons();
}

}

// Sends notifications through the platform, then answers them by real mouse input, by the menu's
// actions, by the icon's signal, by withdrawal or by letting time pass. The tests share one
// balloons object between notify and their checks, so cleanup must empty it and wait for the
// screen to clear before the next test counts icons.
class TestWindowsNotifications : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void balloonText_data();
    void balloonText();
    void failedLaunchShowsABalloonUntilItIsSeen();
    void openNowAfterAMissedMinuteLaunchesTheRecorder();
    void theIconsMenuOffersEveryAction();
    void aClickOnTheBalloonTakesTheFirstAction();
    void aShortNoticeTakesItsIconAway();
    void awaitingReturnsOnceEveryResidentOneIsSeen();
    void shellFailureHasTheSystemsWords_data();
    void shellFailureHasTheSystemsWords();

private:
    // Holds the copy of the recorder and the record.txt it writes.
    QTemporaryDir m_program;
    QString m_recorder;
};

void TestWindowsNotifications::initTestCase()
{
    // A failure in initTestCase makes Qt Test skip the test functions, so without a tray none of
    // them waits for balloons in vain.
    QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());
    QVERIFY(m_program.isValid());
    windowsPlatform().balloons()->setShownMsecs(ShortMsecs);
    m_recorder = m_program.filePath(QStringLiteral("recorder.exe"));
    // The recorder writes beside its own file, so running a copy keeps the record in the temporary
    // directory.
    QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QLatin1String("/recorder.exe"), m_recorder));
}

void TestWindowsNotifications::cleanup()
{
    // Their icons go with them.
    delete windowsPlatform().balloons();
    // The system takes its windows down in its own time; a leftover balloon would spoil the next
    // test's count.
    QTRY_VERIFY(shownBalloons().isEmpty());
    QTRY_VERIFY(trayIconWindows().isEmpty());
    // The object that had the short time is deleted, so the one balloons() gives now must be told
    // again.
    windowsPlatform().balloons()->setShownMsecs(ShortMsecs);
}

void TestWindowsNotifications::balloonText_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("text");
    QTest::newRow("no actions") << "a.exe\nerror 2" << QStringList() << "a.exe\nerror 2";
    // "Dismiss" is not mentioned, because a click on the balloon can take just one action; the
    // icon's menu has the others.
    QTest::newRow("the first action is the click's")
        << "a.exe" << QStringList { "Open now", "Dismiss" } << "a.exe\nClick this message: Open now";
    // Without a body there must be no empty line before the hint.
    QTest::newRow("no body") << "" << QStringList { "Open now" } << "Click this message: Open now";
}

void TestWindowsNotifications::balloonText()
{
    QFETCH(QString, body);
    QFETCH(QStringList, labels);
    QFETCH(QString, text);
    Notification notification;
    notification.body = body;
    for (const QString& label : labels)
        notification.actions.append({ label.toLower(), label });
    // The leading :: is needed: inside the class, the plain name means the test slot and hides the
    // function under test.
    QCOMPARE(::balloonText(notification), text);
}

void TestWindowsNotifications::failedLaunchShowsABalloonUntilItIsSeen()
{
    const QString missing = QDir::toNativeSeparators(m_program.filePath(QStringLiteral("missing.exe")));
    LaunchFile(missing, QStringLiteral("\"\""), QDir::toNativeSeparators(m_program.path()), SW_SHOW);
    QCOMPARE(shownIcons().size(), 1);
    // The expected summary comes from a notification built with empty arguments, so this holds as
    // long as the summary does not depend on the file or the error.
    QCOMPARE(shownIcons().constFirst()->toolTip(), launchFailureNotification({}, {}, {}).summary);
    QTRY_COMPARE_WITH_TIMEOUT(trayIconWindows().size(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(shownBalloons().size(), 1, 10000);
    // It waits to be seen: still there when a short one has gone (a fixed wait, in which
    // nothing may happen).
    QTest::qWait(ShortMsecs + 500);
    QCOMPARE(trayIconWindows().size(), 1);
    // A click on the icon shows it once more, and then it goes.
    clickAt(middleOf(trayIconWindows().constFirst()), Qt::LeftButton);
    // The balloon is shown for ShortMsecs again after the click; the rest is slack for the system.
    QTRY_VERIFY_WITH_TIMEOUT(shownIcons().isEmpty(), ShortMsecs + 10000);
    QTRY_VERIFY_WITH_TIMEOUT(trayIconWindows().isEmpty(), 10000);
}

void TestWindowsNotifications::openNowAfterAMissedMinuteLaunchesTheRecorder()
{
    Schedule schedule;
    schedule.setStartTime(QStringLiteral("7"), QStringLiteral("30"));
    const QString record = m_program.filePath(QStringLiteral("record.txt"));
    // The file's existence is the sign of the launch below, so one left by an earlier run must go
    // first.
    QFile::remove(record);
    int opened = 0;
    MissedMinute missed(schedule, [&] {
        ++opened;
        platform().shellExecute(QDir::toNativeSeparators(m_recorder), QStringLiteral("now"),
            QDir::toNativeSeparators(m_program.path()), SW_SHOW);
    });
    // The computer slept through 07:30.
    missed.tick(QDateTime(QDate(2026, 12, 19), QTime(7, 29, 58)));
    // The ticks jump from 07:29:58 to 07:31:04, so none falls within 07:30, and that is what makes
    // the minute a missed one.
    missed.tick(QDateTime(QDate(2026, 12, 19), QTime(7, 31, 4)));
    QCOMPARE(shownIcons().size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(shownBalloons().size(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(trayIconWindows().size(), 1, 10000);
    // Resident: still offered after a short one's time (nothing may happen meanwhile).
    QTest::qWait(ShortMsecs + 500);
    QCOMPARE(shownIcons().size(), 1);
    // The offer alone must launch nothing; that waits for the user's choice.
    QCOMPARE(opened, 0);
    // The icon's menu, from the system's notification area, and its first entry.
    clickAt(middleOf(trayIconWindows().constFirst()), Qt::RightButton);
    // The click travels through the system before the menu opens. Until then there is no popup,
    // the cast gives null and the wait goes on.
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QMenu*>(QApplication::activePopupWidget()), 10000);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QCOMPARE(menu->actions().constFirst()->text(), QStringLiteral("Open now"));
    // A menu not yet laid out has an empty rectangle for its entry, and the click would land in
    // the wrong place.
    QTRY_VERIFY(menu->isVisible() && !menu->actionGeometry(menu->actions().constFirst()).isEmpty());
    // actionGeometry is relative to the menu, while the click needs a point of the screen.
    clickAt(menu->mapToGlobal(menu->actionGeometry(menu->actions().constFirst()).center()), Qt::LeftButton);
    // The recorder renames its finished file into place, so once record.txt exists it can be read
    // whole.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 20000);
    QCOMPARE(opened, 1);
    QVERIFY(shownIcons().isEmpty());
    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY2(file.readAll().contains("arg=now"), qPrintable(record));
}

void TestWindowsNotifications::theIconsMenuOffersEveryAction()
{
    QStringList answers;
    Notification notification;
    notification.summary = QStringLiteral("Missed 07:30");
    notification.actions = { { QStringLiteral("open"), QStringLiteral("Open now") },
        { QStringLiteral("dismiss"), QStringLiteral("Dismiss") } };
    notification.resident = true;
    notification.onAction = [&](const QString& key) { answers << key; };
    // Kept for the late withdrawal at the end of the test.
    const quint32 id = platform().notify(notification);
    QVERIFY(id != 0);
    QCOMPARE(shownIcons().size(), 1);
    QMenu* menu = shownIcons().constFirst()->contextMenu();
    QVERIFY(menu);
    QStringList labels;
    for (QAction* action : menu->actions())
        labels << action->text();
    QCOMPARE(labels, (QStringList { "Open now", "Dismiss" }));
    // The second entry is chosen on purpose: a menu that reported the first action whatever was
    // picked would fail here. trigger() runs the handler without the mouse.
    menu->actions().at(1)->trigger();
    QCOMPARE(answers, QStringList { "dismiss" });
    // Being resident keeps a notification until it is answered, not beyond.
    QVERIFY(shownIcons().isEmpty());
    // Answered once: a withdrawal after it changes nothing.
    platform().withdrawNotification(id);
    QCOMPARE(answers, QStringList { "dismiss" });
}

// Windows tells a click on the balloon (NIN_BALLOONUSERCLICK) through the icon's signal;
// Wine's balloons take no clicks, so the signal stands in for it here.
void TestWindowsNotifications::aClickOnTheBalloonTakesTheFirstAction()
{
    QStringList answers;
    Notification notification;
    notification.summary = QStringLiteral("Missed 07:30");
    notification.actions = { { QStringLiteral("open"), QStringLiteral("Open now") },
        { QStringLiteral("dismiss"), QStringLiteral("Dismiss") } };
    notification.resident = true;
    notification.onAction = [&](const QString& key) { answers << key; };
    QVERIFY(platform().notify(notification) != 0);
    QCOMPARE(shownIcons().size(), 1);
    // The checks below do not wait, so the answer must be given and the icon removed before the
    // emit returns.
    Q_EMIT shownIcons().constFirst()->messageClicked();
    QCOMPARE(answers, QStringList { "open" });
    QVERIFY(shownIcons().isEmpty());
}

void TestWindowsNotifications::aShortNoticeTakesItsIconAway()
{
    // resident is left at its default and there are no actions, so the time shown is what ends
    // this one.
    Notification notification;
    notification.summary = QStringLiteral("short");
    notification.body = QStringLiteral("gone soon");
    QVERIFY(platform().notify(notification) != 0);
    QCOMPARE(shownIcons().size(), 1);
    // Nobody clicks or withdraws: the icon must go by itself after ShortMsecs, with 5 seconds to
    // spare.
    QTRY_VERIFY_WITH_TIMEOUT(shownIcons().isEmpty(), ShortMsecs + 5000);
}

void TestWindowsNotifications::awaitingReturnsOnceEveryResidentOneIsSeen()
{
    Notification notification;
    notification.summary = QStringLiteral("waits");
    notification.resident = true;
    const quint32 first = platform().notify(notification);
    // The same content sent twice makes two notifications with an id each; the second does not
    // replace the first.
    const quint32 second = platform().notify(notification);
    QCOMPARE(shownIcons().size(), 2);
    // These timers need a running event loop. None runs in the test itself, so they fire while
    // awaitNotificationsSeen waits, which must therefore keep handling events. The ids are
    // captured by value.
    QTimer::singleShot(100, this, [first] { platform().withdrawNotification(first); });
    QTimer::singleShot(300, this, [second] { platform().withdrawNotification(second); });
    QElapsedTimer waited;
    waited.start();
    platform().awaitNotificationsSeen();
    QVERIFY(shownIcons().isEmpty());
    // The second withdrawal comes at about 300 ms; 250 allows for a timer that fires a little
    // early. A return after the first one, at about 100 ms, would fail.
    QVERIFY2(waited.elapsed() >= 250, qPrintable(QString::number(waited.elapsed())));
    // Nothing left to wait for.
    waited.restart();
    // With no resident notification left the call must return without waiting for a new one.
    platform().awaitNotificationsSeen();
    QVERIFY(waited.elapsed() < 250);
}

void TestWindowsNotifications::shellFailureHasTheSystemsWords_data()
{
    // result is what the shell's open returned; systemError is the Windows error whose words
    // should explain it.
    QTest::addColumn<qint64>("result");
    QTest::addColumn<qint64>("systemError");
    QTest::newRow("file not found") << qint64(ERROR_FILE_NOT_FOUND) << qint64(ERROR_FILE_NOT_FOUND);
    // The shell has codes of its own that are not system error numbers. SE_ERR_SHARE, for example,
    // is 26, but its words are those of ERROR_SHARING_VIOLATION, which is 32.
    QTest::newRow("no association") << qint64(SE_ERR_NOASSOC) << qint64(ERROR_NO_ASSOCIATION);
    QTest::newRow("sharing") << qint64(SE_ERR_SHARE) << qint64(ERROR_SHARING_VIOLATION);
    // Zero is how the shell reports a lack of memory; as a system error it would read as success.
    QTest::newRow("out of memory") << qint64(0) << qint64(ERROR_NOT_ENOUGH_MEMORY);
}

void TestWindowsNotifications::shellFailureHasTheSystemsWords()
{
    QFETCH(qint64, result);
    QFETCH(qint64, systemError);
    // Asked of the system rather than written out, so the test holds in any display language.
    const QString words = systemErrorText(DWORD(systemError));
    QVERIFY(!words.isEmpty());
    // Windows ends its message texts with a line break, which would otherwise show up in the
    // balloon.
    QVERIFY(!words.endsWith(QLatin1Char('\n')));
    // The number stays the shell's own and only the words come from the mapped error: 26 gives
    // "error 26: " and the text of error 32.
    QCOMPARE(shellFailureText(result), QStringLiteral("error %1: %2").arg(result).arg(words));
}

int main(int argc, char** argv)
{
    // The balloons need the system's notification area, which the offscreen plugin lacks.
    qputenv("QT_QPA_PLATFORM", "windows");
    // Qt chooses its platform plugin as this object is made, so the variable has to be set before
    // it. Menus are widgets and need a QApplication.
    QApplication app(argc, argv);
    TestWindowsNotifications test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_windowsnotifications.moc"

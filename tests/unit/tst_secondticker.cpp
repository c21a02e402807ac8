// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/linux/LinuxSecondTicker.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

timespec now()
{
    timespec t {};
    clock_gettime(CLOCK_REALTIME, &t);
    return t;
}

// Sleeps until the wall clock is at the given millisecond of a second.
void sleepUntilMillisecond(int msec)
{
    const timespec t = now();
    long wait = msec * 1000000L - t.tv_nsec;
    if (wait < 0)
        wait += 1000000000L;
    const timespec pause { 0, wait };
    nanosleep(&pause, nullptr);
}

}

// The real ticker, on the real clock: a few seconds of ticking.
class TestSecondTicker : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ticksAtTheTurnOfTheSecond();
    void ticksUnderANestedEventLoop();
    void stopEndsTheTicks();
};

void TestSecondTicker::ticksAtTheTurnOfTheSecond()
{
    // Started in the middle of a second, so a ticker counting one-second intervals from
    // its start would tick in the middle of each second.
    sleepUntilMillisecond(500);
    LinuxSecondTicker ticker;
    std::vector<timespec> ticks;
    connect(&ticker, &SecondTicker::timeout, [&] { ticks.push_back(now()); });
    ticker.start();
    QVERIFY(ticker.isActive());
    QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= 3, 6000);

    std::vector<long> phases;
    for (size_t i = 0; i < ticks.size(); ++i) {
        phases.push_back(ticks[i].tv_nsec / 1000000);
        // Never two ticks within one second.
        if (i > 0)
            QVERIFY(ticks[i].tv_sec > ticks[i - 1].tv_sec);
    }
    std::sort(phases.begin(), phases.end());
    const long median = phases[phases.size() / 2];
    QVERIFY2(median < 250, qPrintable(QStringLiteral("median %1 ms after the second").arg(median)));
}

void TestSecondTicker::ticksUnderANestedEventLoop()
{
    LinuxSecondTicker ticker;
    int ticks = 0;
    int ticksInNestedLoop = 0;
    bool nested = false;
    std::vector<time_t> seconds;
    connect(&ticker, &SecondTicker::timeout, [&] {
        ++ticks;
        seconds.push_back(now().tv_sec);
        if (nested) {
            ++ticksInNestedLoop;
            return;
        }
        // As an error box does: a modal loop inside the tick's own handler.
        nested = true;
        QEventLoop loop;
        QTimer guard;
        connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(5000);
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            if (ticksInNestedLoop >= 2)
                loop.quit();
        });
        poll.start(20);
        loop.exec();
        nested = false;
    });
    ticker.start();
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 1 && !nested, 10000);
    QCOMPARE(ticksInNestedLoop, 2);
    // One tick a second there too, not a burst of the one that is being handled.
    for (size_t i = 1; i < seconds.size(); ++i)
        QVERIFY(seconds[i] > seconds[i - 1]);
}

void TestSecondTicker::stopEndsTheTicks()
{
    LinuxSecondTicker ticker;
    int ticks = 0;
    connect(&ticker, &SecondTicker::timeout, [&] { ++ticks; });
    ticker.start();
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 1, 3000);
    ticker.stop();
    QVERIFY(!ticker.isActive());
    const int stoppedAt = ticks;
    QTest::qWait(1500);
    QCOMPARE(ticks, stoppedAt);
    // Started again, it ticks again.
    ticker.start();
    QTRY_VERIFY_WITH_TIMEOUT(ticks > stoppedAt, 3000);
}

QTEST_GUILESS_MAIN(TestSecondTicker)
#include "tst_secondticker.moc"

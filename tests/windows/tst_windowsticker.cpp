// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

// The waitable-timer ticker: ticks at whole seconds of the system time, also while a
// nested event loop runs, and not after stop().
#include "platform/windows/WindowsSecondTicker.h"

#include <QDateTime>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

class TestWindowsTicker : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ticksAtWholeSeconds();
    void ticksUnderANestedLoop();
    void stopEndsTheTicks();
};

void TestWindowsTicker::ticksAtWholeSeconds()
{
    WindowsSecondTicker ticker;
    QList<qint64> late;
    connect(
        &ticker, &SecondTicker::timeout, this, [&] { late << QDateTime::currentMSecsSinceEpoch() % 1000; });
    ticker.start();
    QVERIFY(ticker.isActive());
    QTRY_VERIFY_WITH_TIMEOUT(late.size() >= 3, 6000);
    qInfo("high resolution: %s; milliseconds after the second: %s", ticker.isHighResolution() ? "yes" : "no",
        qPrintable(
            QString::number(late[0]) + ' ' + QString::number(late[1]) + ' ' + QString::number(late[2])));
    // In the first half of the second, never just before it (a tick in the
    // previous second would show a time twice).
    for (qint64 ms : late)
        QVERIFY2(ms < 500, qPrintable(QString::number(ms)));
}

void TestWindowsTicker::ticksUnderANestedLoop()
{
    WindowsSecondTicker ticker;
    int ticks = 0;
    connect(&ticker, &SecondTicker::timeout, this, [&] {
        // A handler that runs a nested loop, as an error box does.
        if (++ticks == 1) {
            QEventLoop nested;
            connect(&ticker, &SecondTicker::timeout, &nested, &QEventLoop::quit);
            QTimer::singleShot(5000, &nested, &QEventLoop::quit);
            nested.exec();
        }
    });
    ticker.start();
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 2, 5000);
}

void TestWindowsTicker::stopEndsTheTicks()
{
    WindowsSecondTicker ticker;
    QSignalSpy spy(&ticker, &SecondTicker::timeout);
    ticker.start();
    QVERIFY(spy.wait(2000));
    ticker.stop();
    QVERIFY(!ticker.isActive());
    const int count = spy.count();
    QTest::qWait(1500);
    QCOMPARE(spy.count(), count);
}

QTEST_GUILESS_MAIN(TestWindowsTicker)
#include "tst_windowsticker.moc"

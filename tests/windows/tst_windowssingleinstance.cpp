// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

// One Solvane per store on Windows: the first claims it, a later one hands over and the
// first is asked to show its window; another store runs a clock of its own.
#include "platform/windows/WindowsSingleInstance.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

class TestWindowsSingleInstance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void laterOneHandsOver();
    void storeNamesIgnoreLetterCase();
    void anotherStoreRunsItsOwn();
    void theStoreIsFreeAgainAfterTheHolder();
};

namespace {

QString storeName(const char* tag)
{
    return QStringLiteral("solvane-test-%1-%2.ini")
        .arg(QCoreApplication::applicationPid())
        .arg(QLatin1String(tag));
}

}

void TestWindowsSingleInstance::laterOneHandsOver()
{
    WindowsSingleInstance first(storeName("a"));
    QCOMPARE(first.claim(), SingleInstance::Claim::First);
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    WindowsSingleInstance later(storeName("a"));
    QCOMPARE(later.claim(), SingleInstance::Claim::HandedOver);
    QVERIFY(shown.wait(5000));
}

void TestWindowsSingleInstance::storeNamesIgnoreLetterCase()
{
    WindowsSingleInstance first(storeName("b"));
    QCOMPARE(first.claim(), SingleInstance::Claim::First);
    WindowsSingleInstance later(storeName("b").toUpper());
    QCOMPARE(later.claim(), SingleInstance::Claim::HandedOver);
}

void TestWindowsSingleInstance::anotherStoreRunsItsOwn()
{
    WindowsSingleInstance first(storeName("c"));
    QCOMPARE(first.claim(), SingleInstance::Claim::First);
    WindowsSingleInstance other(storeName("d"));
    QCOMPARE(other.claim(), SingleInstance::Claim::First);
}

void TestWindowsSingleInstance::theStoreIsFreeAgainAfterTheHolder()
{
    {
        WindowsSingleInstance first(storeName("e"));
        QCOMPARE(first.claim(), SingleInstance::Claim::First);
    }
    WindowsSingleInstance next(storeName("e"));
    QCOMPARE(next.claim(), SingleInstance::Claim::First);
}

QTEST_GUILESS_MAIN(TestWindowsSingleInstance)
#include "tst_windowssingleinstance.moc"

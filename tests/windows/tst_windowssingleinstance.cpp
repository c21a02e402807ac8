// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

// One Solvane per store on Windows: the first claims it, a later one hands over and the
// first is asked to show its window; another store runs a clock of its own.
#include "SingleInstance.h"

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
    SingleInstance first(storeName("a"));
    QCOMPARE(first.claim(), SingleInstance::Claim::First);
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    SingleInstance later(storeName("a"));
    QCOMPARE(later.claim(), SingleInstance::Claim::HandedOver);
    QVERIFY(shown.wait(5000));
}

void TestWindowsSingleInstance::storeNamesIgnoreLetterCase()
{
    SingleInstance first(storeName("b"));
    QCOMPARE(first.claim(), SingleInstance::Claim::First);
    SingleInstance later(storeName("b").toUpper());
    QCOMPARE(later.claim(), SingleInstance::Claim::HandedOver);
}

void TestWindowsSingleInstance::anotherStoreRunsItsOwn()
{
    SingleInstance first(storeName("c"));
    QCOMPARE(first.claim(), SingleInstance::Claim::First);
    SingleInstance other(storeName("d"));
    QCOMPARE(other.claim(), SingleInstance::Claim::First);
}

void TestWindowsSingleInstance::theStoreIsFreeAgainAfterTheHolder()
{
    {
        SingleInstance first(storeName("e"));
        QCOMPARE(first.claim(), SingleInstance::Claim::First);
    }
    SingleInstance next(storeName("e"));
    QCOMPARE(next.claim(), SingleInstance::Claim::First);
}

QTEST_GUILESS_MAIN(TestWindowsSingleInstance)
#include "tst_windowssingleinstance.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

// The clock window's schedule: the start hour and minute as stored, through the start-up's
// load and the Options dialog's close, to the caption, the tick's comparison and its errors.
#include "support/RecordingPlatform.h"
#include "support/TempConfig.h"

#include "app/Unit1.h"
#include "options/Unit4.h"
#include "platform/Application.h"
#include "platform/Errors.h"
#include "platform/store/RegIniFile.h"
#include "platform/widgets/LabelControl.h"
#include "settings/Schedule.h"
#include "settings/Settings.h"

#include <memory>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

class TestSchedule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void startTimeAtStartUp_data();
    void startTimeAtStartUp();
    void startTimeAtTheDialogsClose_data();
    void startTimeAtTheDialogsClose();
    void errorsOfTheComparison_data();
    void errorsOfTheComparison();
    void unreadableStartTimeAtStartUp();
    void programLineAtStartUpAndClose();
    void observersAreToldOfEachChange();

private:
    void startTime_data();
    // Checks the window's schedule, its caption, and what its ticks do through the day.
    void checkStartTime(TForm1& form);
    void setClock(const QTime& time) { (*m_platform)->now = QDateTime(QDate(2026, 12, 18), time); }

    std::unique_ptr<TempConfig> m_config;
    std::unique_ptr<ScopedRecordingPlatform> m_platform;
};

void TestSchedule::init()
{
    m_config = std::make_unique<TempConfig>();
    QVERIFY(m_config->isValid());
    m_platform = std::make_unique<ScopedRecordingPlatform>();
    setClock(QTime(5, 0, 0));
}

void TestSchedule::cleanup()
{
    m_platform.reset();
    m_config.reset();
}

void TestSchedule::startTime_data()
{
    QTest::addColumn<QString>("hour");
    QTest::addColumn<QString>("minute");
    // As held and shown.
    QTest::addColumn<QString>("hourText");
    QTest::addColumn<QString>("minuteText");
    QTest::addColumn<QString>("caption");
    // The start minute after midnight, -1 for a start time that is no time of day.
    QTest::addColumn<int>("minuteOfDay");
    // What the ticks of the day report, once each.
    QTest::addColumn<QStringList>("errors");

    const QString m = QStringLiteral("30");
    const QStringList none;
    auto row = [](const char* name) { return &QTest::newRow(name); };
    *row("7") << "7" << m << "07" << m << "07:30" << 7 * 60 + 30 << none;
    *row("07") << "07" << m << "07" << m << "07:30" << 7 * 60 + 30 << none;
    *row("blank 7") << " 7" << m << " 7" << m << " 7:30" << 7 * 60 + 30 << none;
    *row("$07") << "$07" << m << "$07" << m << "$07:30" << 7 * 60 + 30 << none;
    *row("24") << "24" << m << "24" << m << "24:30" << -1 << none;
    *row("x") << "x" << m << "0x" << m << "0x:30" << -1
              << QStringList { "'0x' is not a valid integer value" };
    *row("empty") << "" << m << "" << m << ":30" << -1 << QStringList { "'' is not a valid integer value" };
    *row("123") << "123" << m << "123" << m << "123:30" << -1 << none;
    *row("-1") << "-1" << m << "-1" << m << "-1:30" << -1 << none;
    *row("60") << "60" << m << "60" << m << "60:30" << -1 << none;
    // The minute: converted only in ticks within the start hour.
    *row("minute 7") << "07"
                     << "7"
                     << "07"
                     << "07"
                     << "07:07" << 7 * 60 + 7 << none;
    *row("minute x") << "07"
                     << "x"
                     << "07"
                     << "0x"
                     << "07:0x" << -1 << QStringList { "'0x' is not a valid integer value" };
    *row("minute empty") << "07"
                         << ""
                         << "07"
                         << ""
                         << "07:" << -1 << QStringList { "'' is not a valid integer value" };
    *row("minute 60") << "07"
                      << "60"
                      << "07"
                      << "60"
                      << "07:60" << -1 << none;
    *row("minute -1") << "07"
                      << "-1"
                      << "07"
                      << "-1"
                      << "07:-1" << -1 << none;
}

void TestSchedule::checkStartTime(TForm1& form)
{
    QFETCH(QString, hourText);
    QFETCH(QString, minuteText);
    QFETCH(QString, caption);
    QFETCH(int, minuteOfDay);
    QFETCH(QStringList, errors);
    const Schedule& schedule = form.schedule();
    QCOMPARE(schedule.hour().text(), hourText);
    QCOMPARE(schedule.minute().text(), minuteText);
    QCOMPARE(schedule.startCaption(), caption);
    QCOMPARE(form.Start->text(), caption);
    QCOMPARE(schedule.minuteOfDay().value_or(-1), minuteOfDay);

    // Ticks through the day, the start minute's first and last second among them; the
    // first tick of the start minute launches and ends the application.
    const QStringList errorsBefore = (*m_platform)->errors;
    QTime launchedAt;
    for (const QTime& time : { QTime(5, 0, 1), QTime(7, 0, 0), QTime(7, 6, 59), QTime(7, 7, 0),
             QTime(7, 7, 59), QTime(7, 29, 59), QTime(7, 30, 0), QTime(7, 30, 59), QTime(7, 31, 0),
             QTime(8, 0, 0), QTime(23, 59, 59), QTime(0, 30, 0) }) {
        setClock(time);
        form.handleTick();
        QCoreApplication::sendPostedEvents();
        if (form.isClosed()) {
            launchedAt = time;
            break;
        }
    }
    const QTime expected = minuteOfDay < 0 ? QTime() : QTime(minuteOfDay / 60, minuteOfDay % 60);
    QCOMPARE(launchedAt, expected);
    QCOMPARE((*m_platform)->launches.size(), expected.isValid() ? 1 : 0);
    QCOMPARE((*m_platform)->errors.mid(errorsBefore.size()), errors);
}

void TestSchedule::startTimeAtStartUp_data()
{
    startTime_data();
}

void TestSchedule::startTimeAtStartUp()
{
    QFETCH(QString, hour);
    QFETCH(QString, minute);
    m_config->writeStore("[Options]\nhour=\"" + hour.toUtf8() + "\"\nmin=\"" + minute.toUtf8() + "\"\n");
    auto form = std::make_unique<TForm1>();
    QCOMPARE((*m_platform)->errors, QStringList());
    checkStartTime(*form);
}

void TestSchedule::startTimeAtTheDialogsClose_data()
{
    startTime_data();
}

void TestSchedule::startTimeAtTheDialogsClose()
{
    QFETCH(QString, hour);
    QFETCH(QString, minute);
    m_config->writeStore("[Options]\nhour=\"9\"\nmin=\"15\"\n");
    auto form1 = std::make_unique<TForm1>();
    auto form4 = std::make_unique<TForm4>(form1->optionsTargets());
    form4->ensureBuilt();
    form4->Edit2->setText(hour);
    form4->Edit1->setText(minute);
    QVERIFY(form4->close());
    // Stored as typed; the dialog keeps its texts.
    QCOMPARE(form4->Edit2->text(), hour);
    const TRegIniFile store(SettingsTable::StoreName);
    QCOMPARE(store.ReadString("Options", "hour", "<none>"), hour);
    QCOMPARE(store.ReadString("Options", "min", "<none>"), minute);
    checkStartTime(*form1);
}

void TestSchedule::errorsOfTheComparison_data()
{
    QTest::addColumn<QString>("hour");
    QTest::addColumn<QString>("minute");
    QTest::addColumn<QTime>("clock");
    QTest::addColumn<QString>("error");
    QTest::newRow("bad hour, another hour") << "x"
                                            << "30" << QTime(5, 0) << "'0x' is not a valid integer value";
    QTest::newRow("bad hour, its own hour") << "x"
                                            << "30" << QTime(0, 30) << "'0x' is not a valid integer value";
    QTest::newRow("bad minute, another hour") << "7"
                                              << "x" << QTime(8, 0) << "";
    QTest::newRow("bad minute, within the hour")
        << "7"
        << "x" << QTime(7, 59) << "'0x' is not a valid integer value";
    QTest::newRow("both bad: the hour's") << ""
                                          << "y" << QTime(7, 0) << "'' is not a valid integer value";
    QTest::newRow("no time of day") << "24"
                                    << "60" << QTime(0, 0) << "";
}

// The tick's comparison raises the error kept with the text, at every tick for the hour and
// at the ticks within the start hour for the minute.
void TestSchedule::errorsOfTheComparison()
{
    QFETCH(QString, hour);
    QFETCH(QString, minute);
    QFETCH(QTime, clock);
    QFETCH(QString, error);
    Schedule schedule;
    schedule.setStartTime(hour, minute);
    for (int tick = 0; tick < 2; ++tick) {
        try {
            QVERIFY(!startTimeReached(clock.addSecs(tick), schedule.hour(), schedule.minute()));
            QCOMPARE(QString(), error);
        } catch (const ConvertError& e) {
            QCOMPARE(e.message(), error);
        }
    }
}

void TestSchedule::unreadableStartTimeAtStartUp()
{
    // The hour cannot be read: reported once at start-up; the minute is not read after it,
    // and the start time stays empty, which the tick reports in its turn.
    m_config->writeStore("[Options]\nhour=\"\\q\"\nmin=\"30\"\n");
    auto form = std::make_unique<TForm1>();
    QCOMPARE((*m_platform)->errors, QStringList { "Invalid data type for 'hour'" });
    QCOMPARE(form->Start->text(), QStringLiteral(":"));
    form->handleTick();
    QCoreApplication::sendPostedEvents();
    QCOMPARE((*m_platform)->errors,
        QStringList({ "Invalid data type for 'hour'", "'' is not a valid integer value" }));

    // The minute cannot be read: the hour read before it is kept.
    m_config->writeStore("[Options]\nhour=\"8\"\nmin=\"\\q\"\n");
    // The first window goes before the second opens the one store: its end frees the store.
    form.reset();
    form = std::make_unique<TForm1>();
    QCOMPARE((*m_platform)->errors.last(), QStringLiteral("Invalid data type for 'min'"));
    QCOMPARE(form->Start->text(), QStringLiteral("08:"));
}

void TestSchedule::programLineAtStartUpAndClose()
{
    m_config->writeStore("[Options]\nfile=\"run.sh\"\nparams=\"-v x\"\n");
    auto form1 = std::make_unique<TForm1>();
    QCOMPARE(form1->schedule().file(), QStringLiteral("run.sh"));
    QCOMPARE(form1->schedule().parameters(), QStringLiteral("-v x"));
    QCOMPARE(form1->Prog->text(), QStringLiteral("run.sh -v x"));
    auto form4 = std::make_unique<TForm4>(form1->optionsTargets());
    form4->ensureBuilt();
    form4->Edit3->setText(QStringLiteral("other"));
    form4->Edit4->setText(QString());
    QVERIFY(form4->close());
    QCOMPARE(form1->schedule().programLine(), QStringLiteral("other "));
    QCOMPARE(form1->Prog->text(), QStringLiteral("other "));
}

void TestSchedule::observersAreToldOfEachChange()
{
    Schedule schedule;
    QSignalSpy startTime(&schedule, &Schedule::startTimeChanged);
    QSignalSpy program(&schedule, &Schedule::programChanged);
    schedule.setStartTime(QStringLiteral("7"), QStringLiteral("5"));
    QCOMPARE(startTime.size(), 1);
    QCOMPARE(program.size(), 0);
    QCOMPARE(schedule.startCaption(), QStringLiteral("07:05"));
    schedule.setProgram(QStringLiteral("a"), QStringLiteral("b"));
    QCOMPARE(program.size(), 1);
    QCOMPARE(startTime.size(), 1);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    initApplication();
    TestSchedule test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_schedule.moc"

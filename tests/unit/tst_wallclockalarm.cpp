// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

// The real wall-clock alarm of the launch watch, on the real clock: it sleeps on its own
// thread until the instant it is set to, and is set again from any thread.
#include <QtGlobal>

#ifdef Q_OS_WIN
#include "platform/windows/WindowsWallClockAlarm.h"
#else
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/LinuxWallClockAlarm.h"
#include "platform/linux/TimeZoneWatch.h"
#endif

#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <mutex>
#include <QDir>
#include <QFile>
#include <QTest>
#include <thread>
#include <vector>

namespace {

#ifdef Q_OS_WIN
using NativeAlarm = WindowsWallClockAlarm;

// Gives wall-clock time in milliseconds since 1970, the same scale as the branch for other
// systems, so the tests add plain offsets to it on either platform.
qint64 nowMsecs()
{
    FILETIME now {};
    GetSystemTimePreciseAsFileTime(&now);
    const qint64 ticks = qint64((ULONGLONG(now.dwHighDateTime) << 32) | now.dwLowDateTime);
    // FILETIME counts steps of 100 nanoseconds from 1601: dividing by 10,000 gives milliseconds,
    // and the subtraction moves the origin to 1970.
    return ticks / 10'000 - 11'644'473'600'000LL;
}
#else
using NativeAlarm = LinuxWallClockAlarm;

qint64 nowMsecs()
{
    timespec t {};
    clock_gettime(CLOCK_REALTIME, &t);
    // The division drops the part below a millisecond: 5 s and 300,999,999 ns give 5300. Rounding
    // down cannot make a punctual call look early, because the instants compared with it are whole
    // milliseconds.
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}
#endif

// One call as seen from inside it: the time comes from the same clock the instants are computed
// from, so the two compare directly.
struct Call {
    WallClockAlarm::Wake reason;
    qint64 at;
    std::thread::id thread;
};

// Records the calls of an alarm, from the alarm's thread.
class Recorder {
public:
    // The returned function holds a pointer to this recorder, so the recorder must outlive the
    // alarm. The tests declare it before the alarm, which is therefore destroyed first.
    std::function<void(WallClockAlarm::Wake)> function()
    {
        return [this](WallClockAlarm::Wake reason) {
            // The lock stays held while onCall runs. A hook that asked for calls() or count()
            // would deadlock, and another thread asking for them waits until the hook returns.
            const std::lock_guard lock(m_mutex);
            m_calls.push_back({ reason, nowMsecs(), std::this_thread::get_id() });
            if (onCall)
                onCall(reason);
        };
    }
    // Returns a copy made under the lock, so a test can walk through it while the alarm's thread
    // goes on recording.
    std::vector<Call> calls() const
    {
        const std::lock_guard lock(m_mutex);
        return m_calls;
    }
    size_t count() const { return calls().size(); }
    // Runs within the call, on the alarm's thread.
    std::function<void(WallClockAlarm::Wake)> onCall;

private:
    mutable std::mutex m_mutex;
    std::vector<Call> m_calls;
};

#ifdef Q_OS_LINUX
// The context switches of this process's thread of that name; -1 when there is none.
qint64 contextSwitches(const QByteArray& name)
{
    // Linux lists each thread of the process here as a directory named by its thread id.
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QLatin1String("/comm")));
        // A thread may end between the listing and the open, so one that cannot be read is passed
        // over. The trim removes the newline that ends the name.
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name)
            continue;
        QFile status(tasks.filePath(tid + QLatin1String("/status")));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        // Adds both kinds of switch, those where the thread gave up the processor and those where
        // it was preempted. A line ending in ":\t42" splits at the colon and adds 42.
        qint64 switches = 0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches") || line.startsWith("nonvoluntary_ctxt_switches"))
                switches += line.split(':').value(1).trimmed().toLongLong();
        return switches;
    }
    return -1;
}
#endif

}

// Runs against the real clock, so waits for an expected call have a generous limit of 5 seconds
// and end early, while checks that nothing comes must sit out a fixed wait.
class TestWallClockAlarm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dueAtTheInstantOnItsOwnThread();
    void setAgainFromAnotherThreadReplacesTheInstant();
    void setAgainFromItsOwnCall();
    void passedInstantIsDueAtOnce();
    void clearedCallsNothing();
    void timeZoneChangeIsAClockChange();
    void platformsAlarmHearsOfTheTimeZone();
    void timeChangeMessageIsAClockChange();
    void sleepsUntilTheInstant();
    void destructionWaitsForTheCallUnderWay();
};

void TestWallClockAlarm::dueAtTheInstantOnItsOwnThread()
{
    Recorder recorder;
    NativeAlarm alarm(recorder.function());
    const qint64 instant = nowMsecs() + 300;
    alarm.set(instant);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(), size_t(1), 5000);
    const Call call = recorder.calls().front();
    QCOMPARE(call.reason, WallClockAlarm::Wake::Due);
    // On failure the message is the difference in milliseconds, negative when the call came early.
    QVERIFY2(call.at >= instant, qPrintable(QString::number(call.at - instant)));
    QVERIFY(call.thread != std::this_thread::get_id());
    // Once: the check is that nothing more comes.
    QTest::qWait(300);
    QCOMPARE(recorder.count(), size_t(1));
}

void TestWallClockAlarm::setAgainFromAnotherThreadReplacesTheInstant()
{
    Recorder recorder;
    NativeAlarm alarm(recorder.function());
    const qint64 start = nowMsecs();
    // An hour lies far beyond the 5-second limit, so a call within it can only come from the
    // second instant. The join makes sure that this one has been set before the wait starts.
    alarm.set(start + 3600 * 1000);
    std::thread([&] { alarm.set(start + 200); }).join();
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(), size_t(1), 5000);
    QVERIFY(recorder.calls().front().at >= start + 200);
    QTest::qWait(300);
    QCOMPARE(recorder.count(), size_t(1));
}

void TestWallClockAlarm::setAgainFromItsOwnCall()
{
    Recorder recorder;
    std::unique_ptr<NativeAlarm> alarm;
    std::atomic<int> calls = 0;
    recorder.onCall = [&](WallClockAlarm::Wake) {
        // The first and second calls set the alarm again and the third does not, which makes three
        // in all.
        if (++calls < 3)
            alarm->set(nowMsecs() + 50);
    };
    // The hook reaches the alarm through this pointer, so the pointer is filled before the first
    // instant is set.
    alarm = std::make_unique<NativeAlarm>(recorder.function());
    alarm->set(nowMsecs() + 50);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(), size_t(3), 5000);
    for (const Call& call : recorder.calls())
        QCOMPARE(call.reason, WallClockAlarm::Wake::Due);
}

void TestWallClockAlarm::passedInstantIsDueAtOnce()
{
    Recorder recorder;
    NativeAlarm alarm(recorder.function());
    alarm.set(nowMsecs() - 5000);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(), size_t(1), 5000);
    QCOMPARE(recorder.calls().front().reason, WallClockAlarm::Wake::Due);
}

void TestWallClockAlarm::clearedCallsNothing()
{
    Recorder recorder;
    NativeAlarm alarm(recorder.function());
    alarm.set(nowMsecs() + 200);
    // The wait below runs well past the 200 ms instant, so an alarm that was still set would show
    // up in the count.
    alarm.clear();
    // The check is that nothing happens.
    QTest::qWait(600);
    QCOMPARE(recorder.count(), size_t(0));
}

void TestWallClockAlarm::timeZoneChangeIsAClockChange()
{
#ifdef Q_OS_LINUX
    Recorder recorder;
    NativeAlarm alarm(recorder.function());
    // With the instant an hour away, the call awaited below cannot be a due one.
    alarm.set(nowMsecs() + 3600 * 1000);
    alarm.timeZoneChanged();
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(), size_t(1), 5000);
    QCOMPARE(recorder.calls().front().reason, WallClockAlarm::Wake::ClockChanged);
#else
    QSKIP("Linux hears of the time zone from its zone watch; Windows tells it as a WM_TIMECHANGE");
#endif
}

void TestWallClockAlarm::platformsAlarmHearsOfTheTimeZone()
{
#ifdef Q_OS_LINUX
    // The platform's alarm is told of a change that its zone watch sees in /etc/localtime.
    LinuxPlatform platform;
    Recorder recorder;
    std::unique_ptr<WallClockAlarm> alarm = platform.createWallClockAlarm(recorder.function());
    // The watch is looked up among the application object's children, and its signal is emitted by
    // hand, so the test leaves the system's time zone alone.
    auto* zoneWatch = QCoreApplication::instance()->findChild<TimeZoneWatch*>();
    QVERIFY(zoneWatch);
    Q_EMIT zoneWatch->zoneChanged();
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(), size_t(1), 5000);
    QCOMPARE(recorder.calls().front().reason, WallClockAlarm::Wake::ClockChanged);
    // Gone, it hears nothing more.
    alarm.reset();
    Q_EMIT zoneWatch->zoneChanged();
    QCOMPARE(recorder.count(), size_t(1));
#else
    QSKIP("the zone watch reads /etc/localtime, which Windows does not have");
#endif
}

void TestWallClockAlarm::timeChangeMessageIsAClockChange()
{
#ifdef Q_OS_WIN
    // What the system's date and time settings send every top-level window after a change
    // of the clock or the time zone.
    Recorder recorder;
    NativeAlarm alarm(recorder.function());
    alarm.set(nowMsecs() + 3600 * 1000);
    // A broadcast reaches only windows that already exist, so the alarm's window must be there
    // before the message is sent.
    QTRY_VERIFY_WITH_TIMEOUT(FindWindowW(NativeAlarm::WindowClass, nullptr), 5000);
    DWORD_PTR result = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_TIMECHANGE, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(), size_t(1), 5000);
    QCOMPARE(recorder.calls().front().reason, WallClockAlarm::Wake::ClockChanged);
#else
    QSKIP("WM_TIMECHANGE is Windows' own");
#endif
}

void TestWallClockAlarm::sleepsUntilTheInstant()
{
#ifdef Q_OS_LINUX
    Recorder recorder;
    NativeAlarm alarm(recorder.function());
    alarm.set(nowMsecs() + 3600 * 1000);
    // The count is -1 until a thread of that name can be found, so this waits for the thread to be
    // running and named.
    QTRY_VERIFY_WITH_TIMEOUT(contextSwitches("launch watch") >= 0, 5000);
    // Let it fall asleep, then count its wake-ups: the check is that none come.
    QTest::qWait(100);
    const qint64 before = contextSwitches("launch watch");
    QTest::qWait(1500);
    // A thread that polled the clock would be switched in and out during the 1.5 seconds and raise
    // the count.
    QCOMPARE(contextSwitches("launch watch"), before);
    QCOMPARE(recorder.count(), size_t(0));
#else
    QSKIP("the thread's wake-ups are counted in /proc");
#endif
}

void TestWallClockAlarm::destructionWaitsForTheCallUnderWay()
{
    Recorder recorder;
    std::atomic<bool> started = false;
    std::atomic<bool> finished = false;
    recorder.onCall = [&](WallClockAlarm::Wake) {
        started = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        finished = true;
    };
    auto alarm = std::make_unique<NativeAlarm>(recorder.function());
    alarm->set(nowMsecs());
    QTRY_VERIFY_WITH_TIMEOUT(started, 5000);
    // The hook is normally still in its 200 ms sleep here. Destruction has to block until it
    // returns, otherwise finished would still be false at the check below.
    alarm.reset();
    QVERIFY(finished);
}

QTEST_GUILESS_MAIN(TestWallClockAlarm)
#include "tst_wallclockalarm.moc"

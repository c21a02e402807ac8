// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "platform/WallClockAlarm.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <QMetaObject>

class QObject;
class Schedule;

// The start of the start minute that is under way or comes next at the instant `msecs`: the
// first instant, in milliseconds since the epoch, at which the local wall clock shows the
// minute of the day (minutes after midnight) at second 0 and whose minute has not ended by
// `msecs`. A day whose clock skips the minute (a daylight-saving gap) has none; one whose
// clock shows it twice has two. None for a minute that is no time of day.
std::optional<qint64> startMinuteNotOver(qint64 msecs, int minuteOfDay);

// The launch does not depend on the display. The clock window's tick runs on the GUI
// thread, which a display that stops reading (a paused compositor, a session switched
// away) blocks in its next flush: the tick would stop and the start minute pass. The watch
// sleeps on a thread of its own until the start minute; from one second before it to its
// end it checks, CheckDelayMsecs after each second, whether the GUI thread has ticked since
// its last check; when it has not and the start minute has come, it launches in the tick's
// place, has the window closed, and the process ends soon after if the window cannot close.
// Then it sleeps until the start minute's next occurrence. It follows the schedule's start
// time and changes of the clock and the time zone; a start time that is no time of day
// wakes it never. With a healthy display it never acts: the tick shows the time, compares
// and launches as before.
class LaunchWatchdog {
public:
    // launch: reads the program line, claims the launch (claimLaunch) and launches; false when
    // the claim went to the tick. It runs on the watch's thread and may raise. close: closes
    // the window after such a launch, posted to the context's thread. The context and the
    // schedule outlive the watch.
    LaunchWatchdog(QObject* context, const Schedule& schedule, std::function<bool()> launch,
        std::function<void()> close);
    ~LaunchWatchdog();

    // GUI thread: at every tick, before its comparison.
    void guiTicked();

    // Either thread, right before a launch: true for the one caller that may launch. The
    // process then ends within EndDeadlineMsecs, by itself or by force.
    bool claimLaunch();

    // GUI thread, when the window closes: no launch from the watch after this.
    void stop();

    // How long after a claimed launch the process may take to end by itself.
    static constexpr int EndDeadlineMsecs = 3000;
    // How long after each second the watch checks: the tick comes a few milliseconds
    // after it.
    static constexpr int CheckDelayMsecs = 300;

private:
    // GUI thread: the schedule's start time changed.
    void startTimeChanged();
    // The alarm's thread.
    void wake(WallClockAlarm::Wake reason);
    // Plans afresh from now, forgetting the last check: its time may be of another clock.
    void replan();
    // Sets the alarm at the next check after now, or clears it; m_mutex held.
    void arm(qint64 now);
    // One check at now, with m_mutex held: whether the GUI thread missed a tick.
    bool missedTick(qint64 now);
    // Launches in the tick's place when the start minute has come.
    void launchInTheTicksPlace(int startMinuteOfDay);

    QObject* m_context;
    const Schedule& m_schedule;
    std::function<bool()> m_launch;
    std::function<void()> m_close;
    QMetaObject::Connection m_observation;

    std::mutex m_mutex;
    // The start minute in minutes after midnight, as the schedule last gave it.
    std::optional<int> m_startMinuteOfDay;
    // The start of the occurrence of the start minute that the alarm is set for.
    std::optional<qint64> m_startMinute;
    bool m_stopped = false;
    // When the watch last checked, and the GUI thread's ticks then.
    std::optional<qint64> m_lastCheck;
    quint64 m_ticksAtLastCheck = 0;

    std::atomic<quint64> m_guiTicks { 0 };
    std::atomic<bool> m_launchClaimed { false };
    // Last, so that its thread ends before the rest goes.
    std::unique_ptr<WallClockAlarm> m_alarm;
};

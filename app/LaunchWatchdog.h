// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <QMetaObject>

class QObject;
class Schedule;
class ThreadTicker;

// The launch does not depend on the display. The clock window's tick runs on the GUI
// thread, which a display that stops reading (a paused compositor, a session switched
// away) blocks in its next flush: the tick would stop and the start minute pass. The watch
// checks on a thread of its own, half a second after each second, whether the GUI thread
// has ticked since its last check; when it has not and the start minute has come, it
// launches in the tick's place, has the window closed, and ends the process soon after if
// the window cannot close. With a healthy display it never acts: the tick shows the time,
// compares and launches as before.
class LaunchWatchdog {
public:
    // launch: reads the program line, claims the launch (claimLaunch) and launches; false when
    // the claim went to the tick. It runs on the watch's thread and may raise. close: closes
    // the window after such a launch, posted to the context's thread. The watch follows the
    // schedule's start time. The context and the schedule outlive the watch.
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

    // One check of the watch, as its thread makes it (tests call it through the ticker).
    void check();

    // How long after a claimed launch the process may take to end by itself.
    static constexpr int EndDeadlineMsecs = 3000;
    // How long after each second the watch checks: the tick comes a few milliseconds
    // after it.
    static constexpr int CheckDelayMsecs = 300;

private:
    // GUI thread: the schedule's start time changed.
    void startTimeChanged();

    QObject* m_context;
    const Schedule& m_schedule;
    std::function<bool()> m_launch;
    std::function<void()> m_close;
    QMetaObject::Connection m_observation;

    std::mutex m_mutex;
    // The start minute in minutes after midnight, as the schedule last gave it.
    std::optional<int> m_startMinuteOfDay;
    bool m_stopped = false;
    quint64 m_guiTicks = 0;
    // Only the watch's thread reads and writes these.
    quint64 m_ticksAtLastCheck = 0;
    bool m_checkedOnce = false;

    std::atomic<bool> m_launchClaimed { false };
    // Last, so that its thread ends before the rest goes.
    std::unique_ptr<ThreadTicker> m_ticker;
};

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <functional>
#include <QDateTime>
#include <QString>

class Schedule;

// A start minute that no tick fell within (the computer asleep, the clock set forward)
// is offered to the user, never launched on its own.

// Whether the start minute, which recurs every day, lies wholly between the wall-clock
// date and time of the previous tick and those of this tick, going forward: the clock went
// from before an occurrence of the minute to after it. Only the dates and times of day
// count, as the clock shows them (a daylight-saving gap that swallows the minute misses
// it). A tick that is itself within the start minute misses nothing, since it launches;
// a start time that is no time of day is never missed.
bool startMinuteMissed(const QDateTime& previousTick, const QDateTime& tick, int startHour, int startMinute);

// Watches the ticks for a missed start minute of the schedule and offers it: a desktop
// notification "Missed hh:mm" with the program line and the actions "Open now" and "Dismiss", or,
// without a notification service, one line on standard error. "Open now" runs openNow;
// otherwise the clock waits for the next start minute. The offer is withdrawn when it is
// answered, replaced by a newer one, or when the watch ends.
class MissedMinute {
public:
    // The schedule outlives it.
    MissedMinute(const Schedule& schedule, std::function<void()> openNow);
    ~MissedMinute();
    MissedMinute(const MissedMinute&) = delete;
    MissedMinute& operator=(const MissedMinute&) = delete;

    // Called at every tick with the tick's local date and time. A start time that is no
    // whole number misses nothing (the tick reports it). Raises nothing.
    void tick(const QDateTime& now);

    // The keys of the offer's actions.
    static constexpr const char* OpenKey = "open";
    static constexpr const char* DismissKey = "dismiss";

private:
    void offer(int hour, int minute, const QDateTime& from, const QDateTime& to);
    void withdraw();

    const Schedule& m_schedule;
    std::function<void()> m_openNow;
    QDateTime m_previousTick;
    quint32 m_offer = 0;
};

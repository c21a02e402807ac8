// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QtGlobal>

// Calls a function on a thread of its own when the wall clock reaches the instant it is set
// to, once, and whenever the clock is set or the time zone changes while it is set (the
// instant meant by a local time may have moved). Between those it sleeps. It is set and
// cleared from any thread, the function's own included; the destruction waits for a call
// under way. The function runs while the GUI thread may be blocked (a display that stopped
// reading, a folder that does not answer), so it touches no widget.
class WallClockAlarm {
public:
    enum class Wake {
        // The instant set has come.
        Due,
        // The clock was set or the time zone changed.
        ClockChanged,
    };

    virtual ~WallClockAlarm() = default;

    // The next call at this instant, in milliseconds since the epoch (UTC); replaces the
    // instant set before. An instant that has passed is due at once.
    virtual void set(qint64 msecsSinceEpoch) = 0;
    // No call until the next set().
    virtual void clear() = 0;
};

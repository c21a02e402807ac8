// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

// Calls a function on a thread of its own at each turn of the wall-clock second, a given
// delay after it, from its creation until it is destroyed; the destruction waits for a
// call under way. The function runs while the GUI thread may be blocked (a display that
// stopped reading, a folder that does not answer), so it touches no widget.
class ThreadTicker {
public:
    virtual ~ThreadTicker() = default;
};

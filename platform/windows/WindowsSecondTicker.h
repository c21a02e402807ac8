// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "platform/SecondTicker.h"

#include <qt_windows.h>

class QWinEventNotifier;

// A waitable timer set to the next whole second of the system time (an absolute due
// time), watched by a QWinEventNotifier, which every event loop of the thread serves,
// the nested ones of boxes and menus included. The system keeps an absolute due time
// on the wall clock: when the clock is set, the timer follows. It is a high-resolution
// timer where the system has them (Windows 10 1803 and later), so the tick comes within
// a millisecond or so of the second instead of the scheduler's 15.6 ms grid.
class WindowsSecondTicker : public SecondTicker {
    Q_OBJECT
public:
    explicit WindowsSecondTicker(QObject* parent = nullptr);
    ~WindowsSecondTicker() override;

    void start() override;
    void stop() override;
    bool isActive() const override { return m_active; }

    // Whether the timer is a high-resolution one.
    bool isHighResolution() const { return m_highResolution; }

private:
    bool arm();
    void expired();

    HANDLE m_timer = nullptr;
    QWinEventNotifier* m_notifier = nullptr;
    bool m_active = false;
    bool m_highResolution = false;
};

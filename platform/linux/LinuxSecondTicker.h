// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "platform/SecondTicker.h"

class QSocketNotifier;

// A timerfd on CLOCK_REALTIME, armed at absolute whole seconds with a one-second period,
// watched by a socket notifier. The kernel wakes it at the second itself, without the
// drift or coarse rounding of a timer counted in intervals. A change of the clock (set by
// hand or by NTP, a resume from suspend) cancels the timer (TFD_TIMER_CANCEL_ON_SET), and
// it is re-armed at once at the next whole second of the new time.
class LinuxSecondTicker : public SecondTicker {
    Q_OBJECT
public:
    explicit LinuxSecondTicker(QObject* parent = nullptr);
    ~LinuxSecondTicker() override;

    void start() override;
    void stop() override;
    bool isActive() const override { return m_active; }

Q_SIGNALS:
    // The clock was changed; the ticker has been re-armed.
    void clockChanged();

private:
    void arm();
    void expired();

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    bool m_active = false;
};

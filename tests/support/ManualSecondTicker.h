// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "platform/SecondTicker.h"

#include <functional>
#include <QDateTime>
#include <QTimer>

// The tests' second ticker: ticks when told to, as the real one does at each second
// while it is active. Given a running clock, it also ticks by itself at each turn of
// that clock's second, through the event loop (so under nested loops too), as the real
// one does.
class ManualSecondTicker : public SecondTicker {
    Q_OBJECT
public:
    explicit ManualSecondTicker(QObject* parent = nullptr)
        : SecondTicker(parent)
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            arm();
            tick();
        });
    }

    void start() override
    {
        m_active = true;
        arm();
    }
    void stop() override
    {
        m_active = false;
        m_timer.stop();
    }
    bool isActive() const override { return m_active; }

    // One tick, delivered at once, if the ticker runs.
    void tick()
    {
        if (m_active)
            Q_EMIT timeout();
    }

    // From now on ticks by itself at each turn of the clock's second.
    void follow(std::function<QDateTime()> clock)
    {
        m_clock = std::move(clock);
        arm();
    }

private:
    void arm()
    {
        if (m_active && m_clock)
            m_timer.start(1000 - m_clock().time().msec());
    }

    bool m_active = false;
    std::function<QDateTime()> m_clock;
    QTimer m_timer;
};

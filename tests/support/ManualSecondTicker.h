#pragma once

#include "platform/SecondTicker.h"

// The tests' second ticker: ticks only when told to, as the real one does at each
// second while it is active.
class ManualSecondTicker : public SecondTicker {
    Q_OBJECT
public:
    using SecondTicker::SecondTicker;

    void start() override { m_active = true; }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }

    // One tick, delivered at once, if the ticker runs.
    void tick()
    {
        if (m_active)
            Q_EMIT timeout();
    }

private:
    bool m_active = false;
};

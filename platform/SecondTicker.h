// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QObject>

// Ticks at every turn of the wall-clock second, from start() until stop(). The real
// one wakes at the second itself and follows changes of the clock; the tests' double
// ticks when it is told to. Ticks are delivered by the event loop, also by the nested
// loops of modal boxes and menus.
class SecondTicker : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

Q_SIGNALS:
    void timeout();
};

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QKeyEvent>
#include <QMouseEvent>
#include <QRect>

// Tells a click from a press and release: a left press, then a left release inside
// the control, as a button counts it.
class ClickTracker {
public:
    void press(const QMouseEvent* event)
    {
        if (event->button() == Qt::LeftButton)
            m_pressed = true;
    }

    // True when this release completes a click.
    bool release(const QMouseEvent* event, const QRect& rect)
    {
        const bool click
            = m_pressed && event->button() == Qt::LeftButton && rect.contains(event->position().toPoint());
        m_pressed = false;
        return click;
    }

private:
    bool m_pressed = false;
};

// The keys that run the click of a focused control, as they press a focused button.
inline bool isActivationKey(const QKeyEvent* event)
{
    const int key = event->key();
    return (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QObject>

class QColor;
class QPainter;
class QRect;
class QWidget;

// The keyboard cues of a window, as desktop toolkits keep them: the focused control shows
// its focus frame once the keyboard is used in the window (Tab, Shift+Tab or an arrow
// key), and no more after a mouse click in it. A window of painted controls has no
// style to do it; its controls ask shown() when they paint.
class FocusCues : public QObject {
    Q_OBJECT
public:
    // Watches the window and the controls it holds now.
    explicit FocusCues(QWidget* window);

    // Whether the control has the focus and its window shows the cues (a window
    // without FocusCues always does).
    static bool shown(const QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setShown(bool on);

    QWidget* m_window;
};

// The focus frame inside the rectangle: a one-pixel dotted line in the colour given, or,
// without one, in the inverse of the pixels under it (as DrawFocusRect), for a picture
// that has no colour of its own.
void drawFocusFrame(QPainter& painter, const QRect& rect, const QColor* colour);

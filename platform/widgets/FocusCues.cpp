// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/widgets/FocusCues.h"

#include <QColor>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QWidget>

namespace {

// Decides when a focused control shows its focus frame, and draws that frame. The state is a
// dynamic property of the window, so the static shown() can find it from a control without knowing
// the FocusCues object. The event filter sets it on navigation keys, clears it on mouse presses
// and lets the events go on; setShown() repaints the focused control.
constexpr const char* ShownProperty = "solvaneFocusCues";

bool isNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

}

FocusCues::FocusCues(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    m_window->setProperty(ShownProperty, false);
    window->installEventFilter(this);
    // An event filter sees only events sent to the object it is installed on, so the children at
    // every depth need it too.
    for (QWidget* child : window->findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool FocusCues::shown(const QWidget* control)
{
    // In a window without cues of its own the focus shows at once, as the style shows it
    // on the window's other controls.
    const QVariant cues = control->window()->property(ShownProperty);
    return control->hasFocus() && (!cues.isValid() || cues.toBool());
}

bool FocusCues::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (isNavigationKey(static_cast<QKeyEvent*>(event)->key()))
            setShown(true);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        setShown(false);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void FocusCues::setShown(bool on)
{
    // A key press left unhandled can come by again on its way up through the parents; only a
    // change of state repaints.
    if (m_window->property(ShownProperty).toBool() == on)
        return;
    m_window->setProperty(ShownProperty, on);
    if (QWidget* focused = m_window->focusWidget())
        focused->update();
}

void drawFocusFrame(QPainter& painter, const QRect& rect, const QColor* colour)
{
    // Every other pixel of the edge, from the top-left corner on, as DrawFocusRect draws.
    QPolygon dots;
    const QRect edge = rect.adjusted(0, 0, -1, -1);
    const auto dot = [&dots, &rect](int x, int y) {
        // Counted from the rectangle's corner, so the pattern moves with it: from (5, 5) on, (5,
        // 5) and (7, 5) are drawn and (6, 5) is not.
        if ((x - rect.left() + y - rect.top()) % 2 == 0)
            dots << QPoint(x, y);
    };
    for (int x = edge.left(); x <= edge.right(); ++x) {
        dot(x, edge.top());
        // A frame one row high would list its dots twice, and a second XOR would undo the first.
        if (edge.bottom() != edge.top())
            dot(x, edge.bottom());
    }
    for (int y = edge.top() + 1; y < edge.bottom(); ++y) {
        dot(edge.left(), y);
        if (edge.right() != edge.left())
            dot(edge.right(), y);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(colour ? *colour : QColor(Qt::white), 0));
    // White XORed with a pixel inverts each colour channel: 0x20 becomes 0xDF.
    if (!colour)
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.drawPoints(dots);
    painter.restore();
}

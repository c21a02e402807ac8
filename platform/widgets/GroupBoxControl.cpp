// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/widgets/GroupBoxControl.h"

#include <QPainter>

namespace {

// The caption's distance from the box's left edge, and its blank on either side.
constexpr int CaptionLeft = 8;
constexpr int CaptionBlank = 2;

}

GroupBoxControl::GroupBoxControl(QWidget* parent)
    : QGroupBox(parent)
{
}

int GroupBoxControl::frameTop() const
{
    return fontMetrics().height() / 2;
}

void GroupBoxControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // drawRect() puts its right and bottom lines one pixel past the QRect, hence the -1. In a box
    // 100 wide the dark outline spans columns 0 to 98 and the light one 1 to 99.
    const QRect frame = rect().adjusted(0, frameTop(), -1, -1);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(frame.adjusted(1, 1, 0, 0));
    if (title().isEmpty())
        return;
    const QFontMetrics metrics = fontMetrics();
    const QRect caption(
        CaptionLeft, 0, metrics.horizontalAdvance(title()) + 2 * CaptionBlank, metrics.height());
    // Wipes the frame lines behind the caption, so it comes after the frame and before the text. A
    // title 40 wide gets a strip of 44.
    painter.fillRect(caption, palette().color(QPalette::Window));
    painter.setPen(palette().color(isEnabled() ? QPalette::WindowText : QPalette::Dark));
    painter.drawText(caption, Qt::AlignCenter | Qt::TextShowMnemonic, title());
}

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/widgets/LabelControl.h"

#include "platform/widgets/PaletteColor.h"
#include "platform/widgets/WidgetFont.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>

LabelControl::LabelControl(QWidget* parent)
    : QLabel(parent)
{
    setAutoFillBackground(true);
    setTextFormat(Qt::PlainText);
    setMargin(0);
    setIndent(0);
}

QColor LabelControl::color() const
{
    return palette().color(QPalette::Window);
}

void LabelControl::setColor(const QColor& color)
{
    setPaletteColor(this, QPalette::Window, color);
}

QColor LabelControl::fontColor() const
{
    return palette().color(QPalette::WindowText);
}

void LabelControl::setFontColor(const QColor& color)
{
    setPaletteColor(this, QPalette::WindowText, color);
}

void LabelControl::setFontPixelSize(int pixels)
{
    ::setFontPixelSize(this, pixels);
    fitToText();
}

void LabelControl::setAutoSize(bool on)
{
    m_autoSize = on;
    fitToText();
}

void LabelControl::setText(const QString& text)
{
    QLabel::setText(text);
    fitToText();
    // Assistive technology reads the caption as the description of a named label.
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

void LabelControl::setActivatable(bool on)
{
    m_activatable = on;
    setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
}

void LabelControl::keyPressEvent(QKeyEvent* event)
{
    if (m_activatable && isActivationKey(event)) {
        activate();
        return;
    }
    QLabel::keyPressEvent(event);
}

void LabelControl::fitToText()
{
    if (m_autoSize)
        resize(sizeHint());
}

void LabelControl::mousePressEvent(QMouseEvent* event)
{
    m_click.press(event);
    QLabel::mousePressEvent(event);
}

void LabelControl::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_click.release(event, rect());
    QLabel::mouseReleaseEvent(event);
    if (click)
        Click();
}

// A font that reaches the label later (from its window, once it is placed in one) sizes
// it again, as a font set on the label itself does.
void LabelControl::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitToText();
}

void LabelControl::Click()
{
    Q_EMIT clicked();
}

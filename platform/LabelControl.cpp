/*
 * A plain-text label that keeps its colours in its own palette and can fit its size to its text.
 * Changes of text, font size or auto-size all end in fitToText(), and a left press and release on
 * the label make clicked().
 */
#include "platform/LabelControl.h"

#include <QMouseEvent>

LabelControl::LabelControl(QWidget* parent)
    : QLabel(parent)
{
    // Without this the background set by setColor() would not be painted.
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
    QPalette p = palette();
    // All three groups, so the colour stays the same when the window loses focus or the label is
    // disabled.
    for (auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        p.setColor(group, QPalette::Window, color);
    setPalette(p);
}

QColor LabelControl::fontColor() const
{
    return palette().color(QPalette::WindowText);
}

void LabelControl::setFontColor(const QColor& color)
{
    QPalette p = palette();
    for (auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        p.setColor(group, QPalette::WindowText, color);
    setPalette(p);
}

void LabelControl::setFontPixelSize(int pixels)
{
    QFont f = font();
    f.setPixelSize(pixels);
    setFont(f);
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
}

void LabelControl::fitToText()
{
    if (m_autoSize)
        resize(sizeHint());
}

void LabelControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    QLabel::mousePressEvent(event);
}

void LabelControl::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // The release of any button ends the press: left down, right down, right up, left up gives no
    // click.
    m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        Q_EMIT clicked();
}

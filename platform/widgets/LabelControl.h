// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "platform/widgets/ClickTracker.h"

#include <QColor>
#include <QLabel>

// A text label: opaque (its colour fills the whole rectangle behind the text), with a
// text colour of its own, a font height in pixels, and a click signal. With autoSize
// on it sizes itself to its text, keeping its top-left corner.
class LabelControl : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(QColor fontColor READ fontColor WRITE setFontColor)
    Q_PROPERTY(int fontPixelSize READ fontPixelSize WRITE setFontPixelSize)
    Q_PROPERTY(bool autoSize READ autoSize WRITE setAutoSize)
public:
    explicit LabelControl(QWidget* parent = nullptr);

    QColor color() const;
    void setColor(const QColor& color);
    QColor fontColor() const;
    void setFontColor(const QColor& color);
    int fontPixelSize() const { return font().pixelSize(); }
    void setFontPixelSize(int pixels);
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool on);

    void setText(const QString& text);

    // A label that acts on a click can be reached from the keyboard and by assistive
    // technology: it takes the focus, Enter or Space runs its click, and its accessible
    // interface offers the press action.
    bool activatable() const { return m_activatable; }
    void setActivatable(bool on);
    // Runs the click processing, as a click with the mouse does.
    void activate() { Click(); }

Q_SIGNALS:
    void clicked();

protected:
    // The click processing: emits clicked(). A control of its own may do something else.
    virtual void Click();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fitToText();

    bool m_autoSize = false;
    bool m_activatable = false;
    ClickTracker m_click;
};

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "platform/widgets/ClickTracker.h"

#include <QByteArray>
#include <QColor>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QRawFont>
#include <QSet>

// A text label: opaque (its colour fills the whole rectangle behind the text), with a
// text colour of its own, a font height in pixels, and a click signal. With autoSize
// on it sizes itself to its text, keeping its top-left corner.
//
// A one-line text of simple characters (Latin and common signs, each its own glyph, no
// kerning between neighbours) is drawn from the glyphs and advances the label keeps,
// without laying the text out anew, to the same pixels as QLabel draws; a new text
// repaints only the area where its glyphs differ from the old. Anything else is drawn
// by QLabel itself.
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
    // A heading over a control of the same parent: sized to its text, it keeps its
    // centre over the control's centre instead of its left edge, in any language.
    void setCentredOver(QWidget* control);

    void setText(const QString& text);

    // Off, every text is drawn by QLabel itself: the reference the cached drawing is
    // compared with.
    bool cachedDrawing() const { return m_cachedDrawing; }
    void setCachedDrawing(bool on);
    // Whether the present text is drawn from the kept glyphs.
    bool drawsFromKeptGlyphs();

    // A label that acts on a click can be reached from the keyboard and by assistive
    // technology: it takes the focus, Enter or Space runs its click, and its accessible
    // interface offers the press action.
    bool activatable() const { return m_activatable; }
    void setActivatable(bool on);
    // Runs the click processing, as a click with the mouse does.
    void activate() { Click(); }
    // An activatable label that opens an address: assistive technology reads it as a link.
    bool isLink() const { return m_link; }
    void setLink(bool on) { m_link = on; }

Q_SIGNALS:
    void clicked();

protected:
    // The click processing: emits clicked(). A control of its own may do something else.
    virtual void Click();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Glyph {
        quint32 index = 0;
        qreal advance = 0;
        QRectF ink;
        bool usable = false;
    };
    // A text laid out from the kept glyphs; valid only when the label may draw it so.
    struct Shape {
        bool valid = false;
        QString text;
        int width = -1;
        Qt::Alignment alignment;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };

    void paintText(QPaintEvent* event);
    void fitToText();
    bool canDrawCached() const;
    const Glyph& glyphFor(char16_t c);
    bool pairLaysOutAsKept(char16_t first, char16_t second);
    bool textLaysOutAsKept(const QString& text);
    // Only for a label that canDrawCached().
    Shape shapeOf(const QString& text);
    QRect changedRect(const Shape& before, const Shape& after) const;
    void forgetGlyphs();
    void fillOwnBackground();

    bool m_cachedDrawing = true;
    bool m_ownBackground = false;
    QRawFont m_rawFont;
    QHash<char16_t, Glyph> m_glyphs;
    QSet<quint32> m_goodPairs;
    QSet<quint32> m_badPairs;
    Shape m_shape;
    QGlyphRun m_run;
    // Pixels of repainted parts, by part, colours, glyphs and their places.
    QHash<QByteArray, QImage> m_pictures;

    bool m_autoSize = false;
    QWidget* m_centredOver = nullptr;
    bool m_activatable = false;
    bool m_link = false;
    ClickTracker m_click;
};

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/widgets/LabelControl.h"

#include "platform/widgets/FocusCues.h"
#include "platform/widgets/PaletteColor.h"
#include "platform/widgets/WidgetFont.h"

#include <algorithm>
#include <cmath>
#include <QAccessible>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QStyle>
#include <QTextLayout>
#include <QVarLengthArray>

namespace {

// Characters whose glyph depends on nothing but the character itself in a left-to-right
// line: no marks, controls or format characters, no script that shapes by context.
bool isSimpleCharacter(QChar c)
{
    if (c.isSurrogate())
        return false;
    switch (c.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        break;
    }
    if (c.script() != QChar::Script_Common && c.script() != QChar::Script_Latin)
        return false;
    switch (c.direction()) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirCS:
    case QChar::DirWS:
    case QChar::DirON:
        return true;
    default:
        return false;
    }
}

// The font the text layout draws a simple text with.
QRawFont laidOutFont(const QFont& font)
{
    QTextLayout layout(QStringLiteral("0"), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    return runs.size() == 1 ? runs.first().rawFont() : QRawFont();
}

// A text in which every ordered pair of the given text's distinct characters follows
// one after the other (a de Bruijn sequence of order two); the text itself when it has
// more than a clock's few characters, such as a program line.
QString everyPairOf(const QString& text)
{
    QString alphabet;
    // A clock's text meets every digit in time: all of them at once.
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
        alphabet = QStringLiteral("0123456789");
    for (QChar c : text)
        if (!alphabet.contains(c))
            alphabet.append(c);
    const qsizetype k = alphabet.size();
    if (k > 14)
        return text;
    QString pairs;
    pairs.reserve(k * k + 1);
    // Each character a, then for every later b the pair "ab" and back "ba": an Eulerian
    // walk through all k * k ordered pairs.
    for (qsizetype a = 0; a < k; ++a) {
        pairs.append(alphabet[a]);
        pairs.append(alphabet[a]);
        for (qsizetype b = a + 1; b < k; ++b) {
            pairs.append(alphabet[b]);
            pairs.append(alphabet[a]);
        }
    }
    return pairs;
}

quint32 pairKey(char16_t first, char16_t second)
{
    return (quint32(first) << 16) | second;
}

}

LabelControl::LabelControl(QWidget* parent)
    : QLabel(parent)
{
    setAutoFillBackground(true);
    setTextFormat(Qt::PlainText);
    setMargin(0);
    setIndent(0);
    fillOwnBackground();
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
    if (text == this->text())
        return;
    // QLabel repaints its whole box for a new text; where both texts are drawn from the
    // kept glyphs only the glyphs that differ are repainted.
    const bool partial = updatesEnabled() && isVisible() && drawsFromKeptGlyphs();
    const Shape before = m_shape;
    if (partial)
        setAttribute(Qt::WA_UpdatesDisabled, true);
    QLabel::setText(text);
    if (partial) {
        setAttribute(Qt::WA_UpdatesDisabled, false);
        m_shape = shapeOf(text);
        update(changedRect(before, m_shape));
    }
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
    if (m_centredOver)
        move(m_centredOver->x() + (m_centredOver->width() - width()) / 2, y());
}

void LabelControl::setCentredOver(QWidget* control)
{
    m_centredOver = control;
    fitToText();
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
    if (event->type() == QEvent::FontChange) {
        forgetGlyphs();
        fitToText();
    }
    if (event->type() == QEvent::PaletteChange)
        fillOwnBackground();
}

void LabelControl::Click()
{
    Q_EMIT clicked();
}

void LabelControl::setCachedDrawing(bool on)
{
    m_cachedDrawing = on;
    fillOwnBackground();
    update();
}

// An opaque colour is filled in by the label's own paint, with the painter that draws the
// text: one painter a repaint instead of two. Any other brush is left to Qt, which paints
// what lies behind the label first.
void LabelControl::fillOwnBackground()
{
    const QBrush brush = palette().brush(backgroundRole());
    const bool own = m_cachedDrawing && brush.style() == Qt::SolidPattern && brush.isOpaque();
    if (own == m_ownBackground)
        return;
    m_ownBackground = own;
    setAutoFillBackground(!own);
    setAttribute(Qt::WA_OpaquePaintEvent, own);
}

bool LabelControl::canDrawCached() const
{
    if (!m_cachedDrawing || textFormat() != Qt::PlainText || wordWrap() || buddy() || !isEnabled())
        return false;
    if (frameShape() != QFrame::NoFrame || margin() != 0 || indent() > 0 || contentsRect() != rect())
        return false;
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    if ((alignment() & Qt::AlignVertical_Mask) != Qt::AlignTop
        || (horizontal != Qt::AlignHCenter && horizontal != Qt::AlignLeft))
        return false;
    // A style sheet's style draws label texts its own way.
    if (!pixmap().isNull() || movie() || testAttribute(Qt::WA_StyleSheet))
        return false;
    const QFont& f = font();
    return !f.underline() && !f.overline() && !f.strikeOut() && f.letterSpacing() == 0 && f.wordSpacing() == 0
        && f.capitalization() == QFont::MixedCase;
}

void LabelControl::forgetGlyphs()
{
    m_rawFont = QRawFont();
    m_glyphs.clear();
    m_goodPairs.clear();
    m_badPairs.clear();
    m_pictures.clear();
    m_shape = Shape();
}

const LabelControl::Glyph& LabelControl::glyphFor(char16_t c)
{
    auto found = m_glyphs.constFind(c);
    if (found != m_glyphs.constEnd())
        return *found;
    Glyph glyph;
    if (isSimpleCharacter(QChar(c))) {
        if (!m_rawFont.isValid())
            m_rawFont = laidOutFont(QFont(font(), this));
        const QList<quint32> indexes = m_rawFont.glyphIndexesForString(QString(QChar(c)));
        if (indexes.size() == 1 && indexes.first() != 0) {
            glyph.index = indexes.first();
            glyph.advance = m_rawFont.advancesForGlyphIndexes(indexes).first().x();
            glyph.ink = m_rawFont.boundingRect(glyph.index);
            glyph.usable = true;
        }
    }
    return *m_glyphs.insert(c, glyph);
}

// Lays the two characters out as QLabel does and checks that they come out as the
// kept glyphs, one after the other by the first one's advance, on the kept baseline.
bool LabelControl::pairLaysOutAsKept(char16_t first, char16_t second)
{
    const quint32 key = pairKey(first, second);
    if (m_goodPairs.contains(key))
        return true;
    if (m_badPairs.contains(key))
        return false;
    // Copies: looking up the second may move the first within the hash.
    const Glyph a = glyphFor(first);
    const Glyph b = glyphFor(second);
    bool good = false;
    if (a.usable && b.usable) {
        QTextLayout layout(QString(QChar(first)) + QChar(second), QFont(font(), this));
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(0x01000000);
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        // The very font engine QLabel's drawing uses: the glyph pictures an engine keeps
        // depend on what it drew first.
        if (runs.size() == 1 && runs.first().rawFont() == m_rawFont) {
            const QList<quint32> indexes = runs.first().glyphIndexes();
            const QList<QPointF> at = runs.first().positions();
            const qreal baseline = m_rawFont.ascent();
            good = indexes == QList<quint32> { a.index, b.index } && at.size() == 2
                && at[0] == QPointF(0, baseline) && at[1] == QPointF(a.advance, baseline);
        }
    }
    (good ? m_goodPairs : m_badPairs).insert(key);
    return good;
}

bool LabelControl::textLaysOutAsKept(const QString& text)
{
    QList<quint32> indexes;
    QList<QPointF> positions;
    qreal x = 0;
    if (!m_rawFont.isValid() && !text.isEmpty())
        glyphFor(text[0].unicode());
    const qreal baseline = m_rawFont.ascent();
    for (QChar c : text) {
        const Glyph glyph = glyphFor(c.unicode());
        if (!glyph.usable)
            return false;
        indexes.append(glyph.index);
        positions.append(QPointF(x, baseline));
        x += glyph.advance;
    }
    QTextLayout layout(text, QFont(font(), this));
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(0x01000000);
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    return runs.size() == 1 && runs.first().rawFont() == m_rawFont && runs.first().glyphIndexes() == indexes
        && runs.first().positions() == positions && line.horizontalAdvance() == x;
}

LabelControl::Shape LabelControl::shapeOf(const QString& text)
{
    Shape shape;
    shape.text = text;
    shape.width = width();
    shape.alignment = alignment();
    const qsizetype n = text.size();
    shape.glyphs.reserve(n);
    shape.positions.reserve(n);
    // A text with pairs not met before is checked whole, in one layout, which clears all
    // its pairs at once; the pairs are checked one by one only when that fails.
    bool unknown = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        const quint32 key = pairKey(c, i + 1 < n ? text[i + 1].unicode() : c);
        if (m_badPairs.contains(key))
            return shape;
        unknown = unknown || !m_goodPairs.contains(key);
    }
    if (unknown) {
        // Every ordered pair of the text's characters in one line, so that the clock's
        // later texts, made of the same characters, meet no new pair.
        const QString pairs = everyPairOf(text);
        if (textLaysOutAsKept(pairs)) {
            for (qsizetype i = 0; i + 1 < pairs.size(); ++i)
                m_goodPairs.insert(pairKey(pairs[i].unicode(), pairs[i + 1].unicode()));
        } else {
            // Some pair is kerned or joined: each pair once, so that it is known either way.
            for (qsizetype i = 0; i + 1 < pairs.size(); ++i)
                pairLaysOutAsKept(pairs[i].unicode(), pairs[i + 1].unicode());
        }
    }
    qreal x = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        const char16_t next = i + 1 < n ? text[i + 1].unicode() : c;
        if (!pairLaysOutAsKept(c, next))
            return shape;
        const Glyph& glyph = *m_glyphs.constFind(c);
        shape.glyphs.append(glyph.index);
        shape.positions.append(QPointF(x, 0));
        x += glyph.advance;
    }
    // QLabel places a text wider than its box otherwise when it can take the focus.
    if (x > width() && focusPolicy() != Qt::NoFocus)
        return shape;
    qreal offset = 0;
    if ((alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignHCenter)
        offset = (width() - x) / 2;
    // Text positions are kept in 64ths of a pixel, cut towards zero; the glyphs follow
    // the line's start by whole 64ths.
    offset = std::trunc(offset * 64) / 64;
    const qreal baseline = m_rawFont.ascent();
    for (QPointF& at : shape.positions)
        at += QPointF(offset, baseline);
    shape.valid = true;
    return shape;
}

QRect LabelControl::changedRect(const Shape& before, const Shape& after) const
{
    if (!before.valid || !after.valid)
        return rect();
    const qsizetype common = std::min(before.glyphs.size(), after.glyphs.size());
    auto same = [&](qsizetype i, qsizetype j) {
        return before.glyphs[i] == after.glyphs[j] && before.positions[i] == after.positions[j];
    };
    qsizetype head = 0;
    while (head < common && same(head, head))
        ++head;
    qsizetype tail = 0;
    while (tail < common - head && same(before.glyphs.size() - 1 - tail, after.glyphs.size() - 1 - tail))
        ++tail;
    QRectF changed;
    auto add = [&](const Shape& shape) {
        for (qsizetype i = head; i < shape.glyphs.size() - tail; ++i) {
            const QRectF ink = m_glyphs.value(shape.text[i].unicode()).ink;
            changed |= ink.translated(shape.positions[i]);
        }
    };
    add(before);
    add(after);
    if (changed.isEmpty())
        return QRect();
    // Antialiased edges and the glyph's place within its pixel reach a little beyond the ink.
    const QRect box = changed.toAlignedRect().adjusted(-2, 0, 2, 0);
    return QRect(box.left(), 0, box.width(), height()) & rect();
}

bool LabelControl::drawsFromKeptGlyphs()
{
    if (!canDrawCached())
        return false;
    if (!(m_shape.text == text() && m_shape.width == width() && m_shape.alignment == alignment()))
        m_shape = shapeOf(text());
    return m_shape.valid;
}

void LabelControl::paintEvent(QPaintEvent* event)
{
    paintText(event);
    if (FocusCues::shown(this)) {
        QPainter painter(this);
        const QColor colour = palette().color(foregroundRole());
        drawFocusFrame(painter, rect(), &colour);
    }
}

void LabelControl::paintText(QPaintEvent* event)
{
    if (!drawsFromKeptGlyphs()) {
        if (m_ownBackground) {
            QPainter painter(this);
            const QBrush brush = palette().brush(backgroundRole());
            for (const QRect& part : event->region())
                painter.fillRect(part, brush);
        }
        QLabel::paintEvent(event);
        return;
    }
    if (m_shape.glyphs.isEmpty() && !m_ownBackground)
        return;
    // Only the glyphs that reach the repainted part are drawn; the others would leave its
    // pixels as they are.
    const QRect repainted = event->rect();
    QList<quint32> glyphs;
    QList<QPointF> positions;
    const qsizetype n = m_shape.glyphs.size();
    if (repainted.contains(rect())) {
        glyphs = m_shape.glyphs;
        positions = m_shape.positions;
    } else {
        for (qsizetype i = 0; i < n; ++i) {
            const QRectF ink = m_glyphs.value(m_shape.text[i].unicode()).ink.translated(m_shape.positions[i]);
            if (ink.toAlignedRect().adjusted(-2, -2, 2, 2).intersects(repainted)) {
                glyphs.append(m_shape.glyphs[i]);
                positions.append(m_shape.positions[i]);
            }
        }
    }
    if (glyphs.isEmpty() && !m_ownBackground)
        return;
    QPainter painter(this);
    const QBrush background = palette().brush(backgroundRole());
    const QBrush pen = palette().brush(foregroundRole());
    auto draw = [&](QPainter& on) {
        if (m_ownBackground)
            for (const QRect& part : event->region())
                on.fillRect(part, background);
        if (glyphs.isEmpty())
            return;
        on.setPen(QPen(pen, on.pen().widthF()));
        m_run.setRawFont(m_rawFont);
        m_run.setGlyphIndexes(glyphs);
        m_run.setPositions(positions);
        on.drawGlyphRun(QPointF(), m_run);
    };
    // A part that changes with a tick (the seconds) comes back with the same glyphs at the
    // same places: its pixels, drawn once as above, are kept and copied.
    if (!m_ownBackground || repainted.contains(rect()) || event->region().rectCount() != 1) {
        draw(painter);
        return;
    }
    QVarLengthArray<qint32, 40> fields { repainted.x(), repainted.y(), repainted.width(), repainted.height(),
        qint32(background.color().rgba()), qint32(pen.color().rgba()) };
    for (qsizetype i = 0; i < glyphs.size(); ++i)
        fields << qint32(glyphs[i]) << qRound(positions[i].x() * 64) << qRound(positions[i].y() * 64);
    const QByteArray key(
        reinterpret_cast<const char*>(fields.constData()), fields.size() * qsizetype(sizeof(qint32)));
    auto kept = m_pictures.constFind(key);
    if (kept == m_pictures.constEnd()) {
        QImage picture(repainted.size(), QImage::Format_RGB32);
        QPainter on(&picture);
        on.translate(-repainted.topLeft());
        draw(on);
        on.end();
        if (m_pictures.size() >= 256)
            m_pictures.clear();
        kept = m_pictures.insert(key, picture);
    }
    painter.drawImage(repainted.topLeft(), *kept);
}

void LabelControl::resizeEvent(QResizeEvent* event)
{
    m_shape = Shape();
    QLabel::resizeEvent(event);
}

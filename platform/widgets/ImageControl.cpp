// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/widgets/ImageControl.h"

#include "platform/widgets/FocusCues.h"

#include <numeric>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

ImageControl::ImageControl(QWidget* parent)
    : QWidget(parent)
{
}

void ImageControl::setAutoSize(bool on)
{
    m_autoSize = on;
    fitToPicture();
}

void ImageControl::fitToPicture()
{
    if (m_autoSize && !m_pictureSize.isEmpty())
        resize(m_pictureSize);
}

void ImageControl::setStretch(bool on)
{
    m_stretch = on;
    update();
}

void ImageControl::setPicture(const QPixmap& picture)
{
    // A pixmap with alpha keeps only premultiplied colours; a fully transparent pixel is
    // drawn black, which still covers the window behind it.
    if (picture.hasAlphaChannel())
        setPicture(picture.toImage());
    else
        showPicture(picture);
}

void ImageControl::setPicture(const QImage& picture)
{
    // Converting straight from a non-premultiplied image keeps each pixel's colour and sets it opaque.
    showPicture(QPixmap::fromImage(
        picture.hasAlphaChannel() ? picture.convertToFormat(QImage::Format_RGB32) : picture));
}

std::pair<ImageControl::Kept, QRect> ImageControl::keptOf(QSize pictureSize) const
{
    const QSize box = m_autoSize && !pictureSize.isEmpty() ? pictureSize : size();
    if (pictureSize.isEmpty())
        return { Kept::Whole, QRect() };
    if (m_stretch && box != pictureSize) {
        // Scaled into the box once, by the drawing the box would do at every paint.
        if (!box.isEmpty()
            && qint64(box.width()) * box.height() <= qint64(pictureSize.width()) * pictureSize.height())
            return { Kept::Scaled, QRect(QPoint(), box) };
        return { Kept::Whole, QRect() };
    }
    // Shown at its natural size from the top-left corner: only the area within the box
    // and within the window shows.
    QRect shown = QRect(QPoint(), pictureSize) & QRect(QPoint(), box);
    if (parentWidget())
        shown &= parentWidget()->rect().translated(-pos());
    if (shown != QRect(QPoint(), pictureSize))
        return { Kept::Cut, shown };
    return { Kept::Whole, QRect() };
}

namespace {

// The pixels of a line of from pixels that a paint scaling it to to pixels shows, found
// by such a paint of a line whose pixels are their own indices.
QList<int> scaledIndices(int from, int to)
{
    QImage line(from, 1, QImage::Format_RGB32);
    for (int i = 0; i < from; ++i)
        line.setPixel(i, 0, 0xff000000u | quint32(i));
    QImage scaled(to, 1, QImage::Format_RGB32);
    QPainter painter(&scaled);
    painter.drawPixmap(scaled.rect(), QPixmap::fromImage(line));
    painter.end();
    QList<int> indices;
    for (int i = 0; i < to; ++i)
        indices.append(int(scaled.pixel(i, 0) & 0xffffffu));
    return indices;
}

QList<int> span(int first, int count)
{
    QList<int> indices(count);
    std::iota(indices.begin(), indices.end(), first);
    return indices;
}

}

ImageControl::Sample ImageControl::sampleOf(QSize pictureSize) const
{
    const auto [kept, keptFor] = keptOf(pictureSize);
    switch (kept) {
    case Kept::Scaled:
        // A paint scales the two directions apart.
        return { scaledIndices(pictureSize.width(), keptFor.width()),
            scaledIndices(pictureSize.height(), keptFor.height()) };
    case Kept::Cut:
        return { span(keptFor.left(), keptFor.width()), span(keptFor.top(), keptFor.height()) };
    case Kept::Whole:
        break;
    }
    return { span(0, pictureSize.width()), span(0, pictureSize.height()) };
}

void ImageControl::setPictureSample(QSize pictureSize, const QImage& sample)
{
    m_pictureSize = pictureSize;
    fitToPicture();
    std::tie(m_kept, m_keptFor) = keptOf(pictureSize);
    m_picture = QPixmap::fromImage(
        sample.hasAlphaChannel() ? sample.convertToFormat(QImage::Format_RGB32) : sample);
    update();
}

void ImageControl::showPicture(const QPixmap& picture)
{
    m_pictureSize = picture.size();
    fitToPicture();
    std::tie(m_kept, m_keptFor) = keptOf(picture.size());
    m_picture = picture;
    if (m_kept == Kept::Scaled) {
        QImage box(m_keptFor.size(), QImage::Format_RGB32);
        QPainter painter(&box);
        painter.drawPixmap(box.rect(), picture);
        painter.end();
        m_picture = QPixmap::fromImage(box);
    } else if (m_kept == Kept::Cut) {
        m_picture = picture.copy(m_keptFor);
    }
    update();
}

void ImageControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintPicture(painter);
    // A picture has no colour of its own: the frame inverts what lies under it.
    if (FocusCues::shown(this))
        drawFocusFrame(painter, rect(), nullptr);
}

void ImageControl::paintPicture(QPainter& painter)
{
    if (m_picture.isNull())
        return;
    switch (m_kept) {
    case Kept::Whole:
        if (m_stretch)
            painter.drawPixmap(rect(), m_picture);
        else
            painter.drawPixmap(0, 0, m_picture);
        break;
    case Kept::Scaled:
        if (size() == m_keptFor.size())
            painter.drawPixmap(0, 0, m_picture);
        else
            painter.drawPixmap(rect(), m_picture);
        break;
    case Kept::Cut:
        painter.drawPixmap(m_keptFor.topLeft(), m_picture);
        break;
    }
}

void ImageControl::mousePressEvent(QMouseEvent* event)
{
    m_click.press(event);
    QWidget::mousePressEvent(event);
}

void ImageControl::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_click.release(event, rect());
    QWidget::mouseReleaseEvent(event);
    if (click)
        Q_EMIT clicked();
}

void ImageControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT doubleClicked();
    QWidget::mouseDoubleClickEvent(event);
}

void ImageControl::setActivatable(bool on)
{
    m_activatable = on;
    setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
}

void ImageControl::keyPressEvent(QKeyEvent* event)
{
    if (m_activatable && isActivationKey(event)) {
        activate();
        return;
    }
    QWidget::keyPressEvent(event);
}

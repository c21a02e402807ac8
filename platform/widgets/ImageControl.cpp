// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/widgets/ImageControl.h"

#include "platform/widgets/FocusCues.h"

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

void ImageControl::showPicture(const QPixmap& picture)
{
    m_pictureSize = picture.size();
    fitToPicture();
    m_picture = picture;
    m_kept = Kept::Whole;
    m_keptFor = QRect();
    if (!picture.isNull() && m_stretch && size() != picture.size()) {
        // Scaled into the box once, by the drawing the box would do at every paint.
        if (!size().isEmpty() && qint64(width()) * height() <= qint64(picture.width()) * picture.height()) {
            QImage box(size(), QImage::Format_RGB32);
            QPainter painter(&box);
            painter.drawPixmap(box.rect(), picture);
            painter.end();
            m_picture = QPixmap::fromImage(box);
            m_kept = Kept::Scaled;
            m_keptFor = rect();
        }
    } else if (!picture.isNull()) {
        // Shown at its natural size from the top-left corner: only the area within the
        // box and within the window shows.
        QRect shown = QRect(QPoint(), picture.size()) & rect();
        if (parentWidget())
            shown &= parentWidget()->rect().translated(-pos());
        if (shown != QRect(QPoint(), picture.size())) {
            m_picture = picture.copy(shown);
            m_kept = Kept::Cut;
            m_keptFor = shown;
        }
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

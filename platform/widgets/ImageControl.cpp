// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/widgets/ImageControl.h"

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
    if (m_autoSize && !m_picture.isNull())
        resize(m_picture.size());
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
    m_picture = picture;
    fitToPicture();
    update();
}

void ImageControl::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    if (m_stretch)
        painter.drawPixmap(rect(), m_picture);
    else
        painter.drawPixmap(0, 0, m_picture);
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

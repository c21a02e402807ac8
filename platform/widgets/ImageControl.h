// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

class QPainter;

#include "platform/widgets/ClickTracker.h"

#include <QList>
#include <QPixmap>
#include <QWidget>
#include <utility>

// A picture control: shows its picture over its whole rectangle, with no transparent
// colour: an alpha channel of a picture is dropped, each pixel keeping its colour. With
// autoSize on it takes the size of every picture it is given; with stretch on it scales
// the picture, without keeping proportions, to fill its box. It keeps only what it shows:
// a stretched picture larger than the box as the box's pixels, one shown at its natural
// size cut to the box and to its window's area, as they stand when the picture is set.
class ImageControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool autoSize READ autoSize WRITE setAutoSize)
    Q_PROPERTY(bool stretch READ stretch WRITE setStretch)
    Q_PROPERTY(QPixmap picture READ picture WRITE setPicture)
public:
    explicit ImageControl(QWidget* parent = nullptr);

    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool on);
    bool stretch() const { return m_stretch; }
    void setStretch(bool on);

    // The area of the picture that is kept (see above); pictureSize() is the size of the
    // picture as it was given.
    QPixmap picture() const { return m_picture; }
    QSize pictureSize() const { return m_pictureSize; }
    void setPicture(const QPixmap& picture);
    // A picture read from a file: its colours are kept exactly, whatever its alpha said.
    void setPicture(const QImage& picture);

    // The pixels the control keeps of a picture of that size (see above), as setPicture
    // would keep them: the picture's columns and rows that it shows, each in the order
    // shown (the nearest pixel of a scaled picture, as a paint picks it).
    struct Sample {
        QList<int> columns;
        QList<int> rows;
    };
    Sample sampleOf(QSize pictureSize) const;
    // A picture of pictureSize given by its pixels at sampleOf(pictureSize) alone: shown,
    // and kept, as setPicture shows the whole picture.
    void setPictureSample(QSize pictureSize, const QImage& sample);

    // A picture that acts on a click can be reached from the keyboard and by assistive
    // technology: it takes the focus, Enter or Space emit clicked(), and its accessible
    // interface offers the press action.
    bool activatable() const { return m_activatable; }
    void setActivatable(bool on);
    void activate() { Q_EMIT clicked(); }

Q_SIGNALS:
    void clicked();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // With autoSize on, takes the picture's size, keeping the top-left corner.
    void fitToPicture();
    void paintPicture(QPainter& painter);
    void showPicture(const QPixmap& picture);

    enum class Kept { Whole, Scaled, Cut };
    // What of a picture of that size is kept, and where (the box it is scaled to, or the
    // area cut), the control having taken the picture's size with autoSize on.
    std::pair<Kept, QRect> keptOf(QSize pictureSize) const;
    QPixmap m_picture;
    QSize m_pictureSize;
    Kept m_kept = Kept::Whole;
    // Scaled: the box the picture was scaled to. Cut: where the kept part lies.
    QRect m_keptFor;
    bool m_autoSize = false;
    bool m_stretch = false;
    bool m_activatable = false;
    ClickTracker m_click;
};

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QFont>
#include <QWidget>

// Gives a widget its own font at a character height in pixels, as the stored layouts
// state their fonts.
inline void setFontPixelSize(QWidget* widget, int pixels)
{
    QFont f = widget->font();
    f.setPixelSize(pixels);
    widget->setFont(f);
}

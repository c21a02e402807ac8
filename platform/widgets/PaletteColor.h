// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QPalette>
#include <QWidget>

// Sets one colour role of a widget's palette in every colour group, so the colour
// holds whether the window is active or not.
inline void setPaletteColor(QWidget* widget, QPalette::ColorRole role, const QColor& color)
{
    QPalette p = widget->palette();
    for (auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        p.setColor(group, role, color);
    widget->setPalette(p);
}

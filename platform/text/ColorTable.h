// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QColor>
#include <QString>

// The colour table behind colour names (in place of StringToColor). The text is
// "cl" followed by a name, matched without regard to ASCII letter case:
// - the sixteen basic colours ("clBlack" ... "clWhite") with fixed RGB values;
// - twenty-five system colours ("clBtnFace", "clWindow", ...), read from the
//   application palette at the moment of the call, so they follow the desktop theme;
// - "clNone", which is Qt::transparent.
// Any other text raises ConvertError "'<text>' is not a valid integer value".
QColor stringToColor(const QString& text);

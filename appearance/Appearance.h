// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <functional>
#include <QString>

class ImageControl;
class LabelControl;

// The controls of the clock window that ApplyAppearance paints: the three clock fields
// and the four skinnable pictures. The window that owns them hands them in.
struct AppearanceTargets {
    LabelControl* Start = nullptr;
    LabelControl* Time = nullptr;
    LabelControl* Prog = nullptr;
    ImageControl* Image1 = nullptr;
    ImageControl* Image2 = nullptr;
    ImageControl* Image3 = nullptr;
    ImageControl* Image5 = nullptr;
};

// Colours the clock fields Start, Time and Prog (text colour, then background, each
// converted afresh from its name), then loads the four skin bitmaps from the skin
// directory. A name that is no colour raises ConvertError and ends the routine at that
// step; the first bitmap that cannot be loaded ends the loads silently.
void ApplyAppearance(
    const AppearanceTargets& targets, const QString& textColorName, const QString& backColorName);

// As above, with each name fetched anew right before each conversion (at start-up the
// names are read from the store six times).
void ApplyAppearance(const AppearanceTargets& targets, const std::function<QString()>& textColorName,
    const std::function<QString()>& backColorName);

// The file name within a skin directory of each of the four bitmaps, as joined to it.
inline constexpr const char* HeaderBitmap = "/header.bmp";
inline constexpr const char* MinBitmap = "/Min.bmp";
inline constexpr const char* CloseBitmap = "/Close.bmp";
inline constexpr const char* BackBitmap = "/Back.bmp";

#pragma once

#include <QString>
#include <functional>

// Colours the clock fields Start, Time and Prog of Form1 (text colour, then background,
// each converted afresh from its name), then loads the four skin bitmaps from the skin
// directory. A name that is no colour raises ConvertError and ends the routine at that
// step; the first bitmap that cannot be loaded ends the loads silently.
void ApplyAppearance(const QString& textColorName, const QString& backColorName);

// As above, with each name fetched anew right before each conversion (at start-up the
// names are read from the store six times).
void ApplyAppearance(const std::function<QString()>& textColorName, const std::function<QString()>& backColorName);

// The file name within a skin directory of each of the four bitmaps, as joined to it.
inline constexpr const char* HeaderBitmap = "/header.bmp";
inline constexpr const char* MinBitmap = "/Min.bmp";
inline constexpr const char* CloseBitmap = "/Close.bmp";
inline constexpr const char* BackBitmap = "/Back.bmp";

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "appearance/Appearance.h"

#include "platform/image/BmpCheck.h"
#include "platform/text/ColorTable.h"
#include "platform/widgets/ImageControl.h"
#include "platform/widgets/LabelControl.h"
#include "settings/Settings.h"

namespace {

QColor colorFromName(const QString& name)
{
    return stringToColor(QLatin1String("cl") + name);
}

// Loads one skin bitmap into an image; false, with the image unchanged, when it cannot.
bool loadInto(ImageControl* image, const char* suffix)
{
    const QString path = SettingsTable::SkinDirectory() + QLatin1String(suffix);
    const std::optional<QImage> bitmap = loadSkinBitmap(path);
    if (!bitmap)
        return false;
    image->setPicture(*bitmap);
    return true;
}

}

void ApplyAppearance(
    const AppearanceTargets& targets, const QString& textColorName, const QString& backColorName)
{
    ApplyAppearance(
        targets, [&] { return textColorName; }, [&] { return backColorName; });
}

void ApplyAppearance(const AppearanceTargets& targets, const std::function<QString()>& textColorName,
    const std::function<QString()>& backColorName)
{
    for (LabelControl* field : { targets.Start, targets.Time, targets.Prog }) {
        field->setFontColor(colorFromName(textColorName()));
        field->setColor(colorFromName(backColorName()));
    }
    // The guard: any failure, a store error included, ends the loads without a report.
    try {
        loadInto(targets.Image1, HeaderBitmap) && loadInto(targets.Image2, MinBitmap)
            && loadInto(targets.Image3, CloseBitmap) && loadInto(targets.Image5, BackBitmap);
    } catch (...) {
    }
}

#include "appearance/Appearance.h"

#include "app/Unit1.h"
#include "platform/BmpCheck.h"
#include "platform/ColorTable.h"
#include "settings/Settings.h"

namespace {

QColor colorFromName(const QString& name)
{
    return stringToColor(QLatin1String("cl") + name);
}

// Loads one skin bitmap into an image; false, with the image unchanged, when it cannot.
bool loadInto(ImageControl* image, const char* suffix)
{
    const QString path = settings::SkinDirectory() + QLatin1String(suffix);
    const std::optional<QImage> bitmap = loadSkinBitmap(path);
    if (!bitmap)
        return false;
    image->setPicture(QPixmap::fromImage(*bitmap));
    return true;
}

}

void ApplyAppearance(const QString& textColorName, const QString& backColorName)
{
    ApplyAppearance([&] { return textColorName; }, [&] { return backColorName; });
}

void ApplyAppearance(const std::function<QString()>& textColorName, const std::function<QString()>& backColorName)
{
    for (LabelControl* field : { Form1->Start, Form1->Time, Form1->Prog }) {
        field->setFontColor(colorFromName(textColorName()));
        field->setColor(colorFromName(backColorName()));
    }
    // The guard: any failure, a store error included, ends the loads without a report.
    try {
        loadInto(Form1->Image1, HeaderBitmap) && loadInto(Form1->Image2, MinBitmap)
            && loadInto(Form1->Image3, CloseBitmap) && loadInto(Form1->Image5, BackBitmap);
    } catch (...) {
    }
}

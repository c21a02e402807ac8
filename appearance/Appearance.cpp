// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "appearance/Appearance.h"

#include "platform/Application.h"
#include "platform/image/BmpCheck.h"
#include "platform/Platform.h"
#include "platform/text/ColorTable.h"
#include "platform/widgets/ImageControl.h"
#include "platform/widgets/LabelControl.h"
#include "settings/Settings.h"

#include <cstring>
#include <QCoreApplication>
#include <QMetaObject>

namespace {

QColor colorFromName(const QString& name)
{
    return stringToColor(QLatin1String("cl") + name);
}

struct SkinPicture {
    ImageControl* image;
    const char* suffix;
};

// The skin directory may lie on a file system that does not answer (a dead network
// share): when it has not answered for the four files within this time, the pictures
// fall back to the built-in ones, with one report.
constexpr int SkinAnswerMsecs = 1000;

void loadSkin(const QList<SkinPicture>& pictures)
{
    QStringList paths;
    for (const SkinPicture& picture : pictures)
        paths.append(SettingsTable::SkinDirectory() + QLatin1String(picture.suffix));
    // Read in place on a local disk, by a child process on a share.
    const std::optional<QList<FileContents>> files
        = platform().readRegularFiles(paths, MaxBmpFileBytes, SkinAnswerMsecs);
    if (files) {
        // The first bitmap that cannot be loaded ends the loads.
        for (qsizetype i = 0; i < pictures.size() && i < files->size(); ++i) {
            const std::optional<QImage> bitmap = skinBitmapFromBytes(files->at(i).bytes, files->at(i).size);
            if (!bitmap)
                return;
            pictures[i].image->setPicture(*bitmap);
        }
        return;
    }
    for (const SkinPicture& picture : pictures)
        picture.image->setPicture(readOwnBitmap(QLatin1String(":/images") + QLatin1String(picture.suffix)));
    const QString directory = paths.first().chopped(qsizetype(std::strlen(pictures.first().suffix)));
    // Shown in the user's language, written to standard error in English.
    const char* const noAnswer = QT_TRANSLATE_NOOP(
        "Appearance", "The skin directory \"%1\" does not answer; the built-in pictures are shown");
    const QString text = QCoreApplication::translate("Appearance", noAnswer).arg(directory);
    const QString line = QString::fromLatin1(noAnswer).arg(directory);
    // Reported from the event loop, as the tick's errors are: at start-up the window is
    // shown first, and a close of the Options dialog is not held up.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [text, line] { reportError(text, nullptr, line); },
        Qt::QueuedConnection);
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
        loadSkin({ { targets.Image1, HeaderBitmap }, { targets.Image2, MinBitmap },
            { targets.Image3, CloseBitmap }, { targets.Image5, BackBitmap } });
    } catch (...) {
    }
}

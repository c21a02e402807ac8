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

#include <algorithm>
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

// Reported from the event loop, as the tick's errors are: at start-up the window is
// shown first, and a close of the Options dialog is not held up. With a memory, each text
// once for its life. Shown in the user's language, written to standard error in English:
// the line is the text's English form.
void reportSkinError(const QString& text, const QString& line, ReportedTexts* reportedBefore = nullptr)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [text, line, reportedBefore] { reportError(text, reportedBefore, line); }, Qt::QueuedConnection);
}

const char* const NoAnswer = QT_TRANSLATE_NOOP(
    "Appearance", "The skin directory \"%1\" does not answer; the built-in pictures are shown");
const char* const Oversized = QT_TRANSLATE_NOOP(
    "Appearance", "The skin bitmap \"%1\" is %2 x %3 pixels, more than %4 on a side; it is not shown");

// The pictures too large to be shown that have been reported: once a run, as every close
// of the Options dialog loads the skin again.
ReportedTexts reportedOversized;

void showBuiltInPictures(const QList<SkinPicture>& pictures, const QString& directory)
{
    for (const SkinPicture& picture : pictures)
        picture.image->setPicture(readOwnBitmap(QLatin1String(":/images") + QLatin1String(picture.suffix)));
    reportSkinError(QCoreApplication::translate("Appearance", NoAnswer).arg(directory),
        QString::fromLatin1(NoAnswer).arg(directory));
}

// A compressed bitmap is read in pieces of this size, so that no more than one is in
// memory whatever the file's size (its runs may take more room than its pixels).
constexpr qint64 RlePieceBytes = 256 * 1024;

// The shown pixels of a compressed bitmap whose first piece of pixel data is at hand: its
// runs followed piece by piece up to where they end (at most MaxBmpFileBytes into the
// file). Nothing when the file stopped answering; a null sample when it cannot be read.
std::optional<std::optional<QImage>> rleSample(const QString& path, const FileContents& head,
    const BmpLayout& layout, const ImageControl::Sample& shown, const QByteArray& firstPiece)
{
    BmpRleSampler sampler(layout, shown.columns, shown.rows);
    const qint64 end = std::min(head.size, MaxBmpFileBytes);
    qint64 at = layout.pixelOffset;
    QByteArray piece = firstPiece;
    for (;;) {
        at += piece.size();
        const bool last = at >= end || piece.isEmpty();
        if (!sampler.feed(QByteArrayView(piece).first(piece.size() - std::max<qint64>(0, at - end)), last))
            break;
        piece.clear();
        const std::optional<QList<FileContents>> next = platform().readFileRanges(
            { path }, { { { at, std::min(RlePieceBytes, end - at) } } }, SkinAnswerMsecs);
        if (!next)
            return std::nullopt;
        // A file that changed meanwhile fails like an unreadable one.
        if (next->isEmpty() || next->first().size != head.size)
            return std::optional<QImage>();
        piece = next->first().bytes;
    }
    return sampler.sample(head.bytes);
}

// Reads of each bitmap only what its control shows: first the heads of the four files,
// then, of an uncompressed one, the parts of the rows that are shown (a compressed one
// whole, keeping of it only the pixels shown). The first bitmap that cannot be loaded
// ends the loads.
void loadSkin(const QList<SkinPicture>& pictures)
{
    QStringList paths;
    for (const SkinPicture& picture : pictures)
        paths.append(SettingsTable::SkinDirectory() + QLatin1String(picture.suffix));
    const QString directory = paths.first().chopped(qsizetype(std::strlen(pictures.first().suffix)));
    // Read in place on a local disk, by a child process on a share.
    const std::optional<QList<FileContents>> heads
        = platform().readRegularFiles(paths, BmpHeadBytes, SkinAnswerMsecs);
    if (!heads) {
        showBuiltInPictures(pictures, directory);
        return;
    }
    QList<BmpLayout> layouts;
    QList<ImageControl::Sample> samples;
    QList<QList<FileRange>> ranges;
    for (qsizetype i = 0; i < pictures.size() && i < heads->size(); ++i) {
        const FileContents& head = heads->at(i);
        const std::optional<BmpLayout> layout = bmpLayout(head.bytes, head.size);
        if (!layout) {
            if (const std::optional<QSize> size = oversizedBmp(head.bytes)) {
                const auto filled = [&](const QString& text) {
                    return text.arg(paths.at(i)).arg(size->width()).arg(size->height()).arg(MaxBitmapSide);
                };
                reportSkinError(filled(QCoreApplication::translate("Appearance", Oversized)),
                    filled(QString::fromLatin1(Oversized)), &reportedOversized);
            }
            break;
        }
        layouts.append(*layout);
        const ImageControl::Sample sample = pictures.at(i).image->sampleOf(layout->size);
        samples.append(sample);
        if (layout->compressed) {
            ranges.append({ { layout->pixelOffset, RlePieceBytes } });
            continue;
        }
        const int first = *std::min_element(sample.columns.cbegin(), sample.columns.cend());
        const int last = *std::max_element(sample.columns.cbegin(), sample.columns.cend());
        QList<FileRange> rows;
        for (const int row : sample.rows)
            rows.append(layout->rowRange(row, first, last));
        ranges.append(rows);
    }
    if (layouts.isEmpty())
        return;
    const std::optional<QList<FileContents>> parts
        = platform().readFileRanges(paths.first(layouts.size()), ranges, SkinAnswerMsecs);
    if (!parts) {
        showBuiltInPictures(pictures, directory);
        return;
    }
    for (qsizetype i = 0; i < layouts.size(); ++i) {
        // A file that changed since its head was read fails like an unreadable one.
        if (i >= parts->size() || parts->at(i).size != heads->at(i).size)
            return;
        const FileContents& part = parts->at(i);
        const BmpLayout& layout = layouts.at(i);
        const ImageControl::Sample& shown = samples.at(i);
        std::optional<QImage> sample;
        if (layout.compressed) {
            const std::optional<std::optional<QImage>> rle
                = rleSample(paths.at(i), heads->at(i), layout, shown, part.bytes);
            if (!rle) {
                showBuiltInPictures(pictures, directory);
                return;
            }
            sample = *rle;
        } else {
            sample = bmpSample(heads->at(i).bytes, layout, shown.columns, shown.rows, part.bytes);
        }
        if (!sample)
            return;
        pictures.at(i).image->setPictureSample(layout.size, *sample);
    }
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

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

// The skin bitmap check and loader on any file content, under a memory limit (run.sh
// passes -rss_limit_mb and -malloc_limit_mb): a picture that loads passed the header
// check and stays within the size bound; the sample of its corners, read as the skin
// reads the pixels it shows, has their colours.

#include "platform/image/BmpCheck.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // run.sh points TMPDIR at a directory of its own and removes it afterwards.
    static const QString path
        = QDir::tempPath() + QStringLiteral("/solvane-fuzz-bitmap-%1.bmp").arg(::getpid());
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool plausible
        = isPlausibleBmpHeader(bytes.first(qMin<qsizetype>(bytes.size(), BmpHeaderBytes)), qint64(size));

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(bytes.data(), bytes.size()) != bytes.size())
        std::abort();
    file.close();
    const std::optional<QImage> image = loadSkinBitmap(path);
    if (image && (!plausible || image->width() > MaxBitmapSide || image->height() > MaxBitmapSide))
        std::abort();

    const std::optional<BmpLayout> layout
        = bmpLayout(bytes.first(qMin<qsizetype>(bytes.size(), BmpHeadBytes)), qint64(size));
    if (!layout)
        return 0;
    const QList<int> columns { layout->size.width() - 1, 0 };
    const QList<int> rows { 0, layout->size.height() - 1 };
    std::optional<QImage> sample;
    if (layout->compressed) {
        sample = bmpRleSample(bytes, *layout, columns, rows);
    } else {
        QByteArray rowBytes;
        for (const int row : rows) {
            const FileRange range = layout->rowRange(row, 0, layout->size.width() - 1);
            rowBytes += bytes.sliced(range.offset, range.length).toByteArray();
        }
        sample = bmpSample(
            bytes.first(qMin<qsizetype>(bytes.size(), BmpHeadBytes)), *layout, columns, rows, rowBytes);
    }
    // An uncompressed picture that loads has a sample of the same colours; a compressed
    // one may be cut short, whose pixels Qt leaves to the first colour as the sample does.
    if (image && sample && !layout->compressed)
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                if (sample->pixel(c, r) != image->pixel(columns.at(c), rows.at(r)))
                    std::abort();
    return 0;
}

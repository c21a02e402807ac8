// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

// The skin bitmap check and loader on any file content, under a memory limit (run.sh
// passes -rss_limit_mb and -malloc_limit_mb): a picture that loads passed the header
// check and stays within the size bound.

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
    return 0;
}

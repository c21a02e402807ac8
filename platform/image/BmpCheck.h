// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "platform/FolderListing.h"

#include <climits>
#include <optional>
#include <QByteArrayView>
#include <QImage>
#include <QList>
#include <QString>
#include <vector>

// Skin bitmaps come from any directory the user names, so they are untrusted: the
// headers are checked before Qt's BMP reader sees the file, since that reader
// allocates the whole picture up front and decodes a truncated file as black.

// The largest width or height accepted.
inline constexpr int MaxBitmapSide = 4096;

// The most of a skin file that is read: the largest picture (4096 x 4096 at 32 bits,
// 64 MiB) with its headers and colour table, and room to spare.
inline constexpr qint64 MaxBmpFileBytes = 80 * 1024 * 1024;

// Bytes of a file's start that isPlausibleBmpHeader looks at (at most).
inline constexpr int BmpHeaderBytes = 14 + 124 + 12;

// Decides from the first bytes of a file and its size whether the file is a BMP
// whose headers are consistent and whose pixel data fits in the file:
// - "BM" and a file size field no larger than the file;
// - an information header of 12 (OS/2 core), 40, 108 (V4) or 124 (V5) bytes;
// - width 1..4096, height 1..4096 or -1..-4096 (top-down), one plane;
// - 1, 4, 8, 16, 24 or 32 bits per pixel;
// - no compression or bit fields (16 and 32 bits), with offset plus row stride times
//   height within the file; or RLE8 (8 bits) or RLE4 (4 bits), bottom-up, with the
//   pixel data starting inside the file;
// - a colour table of at most 2^bits entries for up to 8 bits, ending before the
//   pixel data.
bool isPlausibleBmpHeader(QByteArrayView head, qint64 fileSize);

// Reads one of the program's own bitmaps with the BMP reader alone: a reader left to
// guess the format loads every image format plug-in to ask it. A null image when the
// file cannot be read.
QImage readOwnBitmap(const QString& path);

// Loads a skin bitmap: the header check of the regular file at path (anything else,
// missing, unreadable, a directory or a pipe, fails), then Qt's BMP reader and no other, with
// the format taken neither from the name nor from the content. Gives the picture
// only when both succeed; never raises. Pixels that the runs of a compressed (RLE)
// file do not reach are the first colour of its table.
std::optional<QImage> loadSkinBitmap(const QString& path);

// The same for a skin file read already: its first bytes and its size (a file cut
// short by the read is checked as the bytes read).
std::optional<QImage> skinBitmapFromBytes(const QByteArray& bytes, qint64 fileSize);

// Bytes of a file's start that hold every header and colour table a plausible bitmap
// can have before its pixels (unless it leaves a gap before them).
inline constexpr int BmpHeadBytes = BmpHeaderBytes + 256 * 4;

// Where the rows of a plausible bitmap lie in its file.
struct BmpLayout {
    QSize size;
    int bits = 0;
    // Compressed (RLE): the rows cannot be found without reading all before them.
    bool compressed = false;
    bool topDown = false;
    // Where its headers and colour table end, and where its pixels begin.
    qint64 headersEnd = 0;
    qint64 pixelOffset = 0;
    // The bytes of a row in the file (uncompressed).
    qint64 stride = 0;
    // The entries of its colour table.
    qint64 paletteEntries = 0;

    // The file's range that holds the columns first to last of a row (0 the top row).
    FileRange rowRange(int row, int first, int last) const;
};

// The layout of a bitmap from its first bytes (BmpHeadBytes, or all there are) and the
// file's size; nothing for a file that is no plausible bitmap.
std::optional<BmpLayout> bmpLayout(QByteArrayView head, qint64 fileSize);

// The size a bitmap's headers give, when they are those of a bitmap but give more than
// MaxBitmapSide on a side; nothing otherwise.
std::optional<QSize> oversizedBmp(QByteArrayView head);

// What of a bitmap is shown: the picture's pixels at these columns of these rows
// (each in the order shown, 0 the top row), decoded as loadSkinBitmap decodes a whole
// file, from the file's head (BmpHeadBytes) and, one after the other, the range of each
// of those rows that rowRange gives for the first to the last of the columns. Nothing
// when the bytes do not fit the layout. For an uncompressed bitmap only.
std::optional<QImage> bmpSample(QByteArrayView head, const BmpLayout& layout, const QList<int>& columns,
    const QList<int>& rows, QByteArrayView rowBytes);

// The same for a compressed (RLE) bitmap: its runs are followed through its pixel data,
// given piece by piece, and only the pixels shown are kept. Pixels that the runs do not
// reach are the first colour of the colour table, as loadSkinBitmap leaves them.
class BmpRleSampler {
public:
    BmpRleSampler(const BmpLayout& layout, const QList<int>& columns, const QList<int>& rows);

    // Takes the next piece of the pixel data (from the layout's pixelOffset on; last for
    // the one that ends the file, or ends what of it is read). False once the runs
    // have ended, the bitmap's end reached or its shown rows all passed: no more are needed.
    bool feed(QByteArrayView bytes, bool last);
    // The shown pixels, with the file's head (BmpHeadBytes); nothing for columns or rows
    // outside the picture.
    std::optional<QImage> sample(QByteArrayView head) const;

private:
    BmpLayout m_layout;
    QList<int> m_columns;
    QList<int> m_rows;
    // Per row of the picture, where its shown pixels are kept (-1: not shown).
    std::vector<int> m_slot;
    std::vector<quint8> m_kept;
    // The start of a record that the last piece cut off.
    QByteArray m_carry;
    qint64 m_x = 0;
    qint64 m_y = 0;
    qint64 m_topShown = INT_MAX;
    bool m_valid = false;
    bool m_ended = false;
};

// The same from a whole file (its first MaxBmpFileBytes).
std::optional<QImage> bmpRleSample(
    QByteArrayView file, const BmpLayout& layout, const QList<int>& columns, const QList<int>& rows);

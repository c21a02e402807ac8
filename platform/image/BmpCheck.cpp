// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/image/BmpCheck.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <vector>

namespace {

constexpr quint32 CoreHeaderSize = 12;
constexpr quint32 InfoHeaderSize = 40;
constexpr quint32 V4HeaderSize = 108;
constexpr quint32 V5HeaderSize = 124;

constexpr quint32 BiRgb = 0;
constexpr quint32 BiRle8 = 1;
constexpr quint32 BiRle4 = 2;
constexpr quint32 BiBitfields = 3;

constexpr qint64 FileHeaderSize = 14;

quint16 u16(QByteArrayView b, qsizetype at)
{
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

quint32 u32(QByteArrayView b, qsizetype at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
        | quint32(quint8(b[at + 3])) << 24;
}

bool openRegularFile(QFile& file)
{
    // A pipe or device would block or never end; only regular files are opened.
    const QFileInfo info(file.fileName());
    return info.isFile() && file.open(QIODevice::ReadOnly);
}

// The picture that Qt's reader decodes a compressed bitmap into, cleared to the first
// colour of its table; a null image for an uncompressed one. The runs of an RLE file
// need not reach every pixel (a file cut short, or ended early by its end-of-bitmap
// marker), and the reader leaves the pixels they skip as it found them. Given a picture
// of the size and format it chooses itself (8-bit indexed, for RLE4 too), it decodes
// into that one. Call only on a plausible header.
QImage clearedPictureFor(QByteArrayView head)
{
    if (u32(head, 14) == CoreHeaderSize)
        return {};
    const quint32 compression = u32(head, 30);
    if (compression != BiRle8 && compression != BiRle4)
        return {};
    QImage picture(int(qint32(u32(head, 18))), int(qint32(u32(head, 22))), QImage::Format_Indexed8);
    picture.fill(0);
    return picture;
}
}

bool isPlausibleBmpHeader(QByteArrayView head, qint64 fileSize)
{
    if (head.size() < FileHeaderSize + 4 || fileSize < head.size())
        return false;
    if (head[0] != 'B' || head[1] != 'M')
        return false;
    if (qint64(u32(head, 2)) > fileSize)
        return false;
    const qint64 pixelOffset = u32(head, 10);
    const quint32 infoSize = u32(head, 14);
    if (infoSize != CoreHeaderSize && infoSize != InfoHeaderSize && infoSize != V4HeaderSize
        && infoSize != V5HeaderSize)
        return false;
    if (head.size() < FileHeaderSize + infoSize)
        return false;

    // Widths and heights in 64 bits, so that negating INT_MIN cannot overflow.
    qint64 width = 0;
    qint64 height = 0;
    quint16 planes = 0;
    quint16 bits = 0;
    quint32 compression = BiRgb;
    qint64 colorsUsed = 0;
    qint64 paletteEntrySize = 4;
    qint64 headersEnd = FileHeaderSize + infoSize;
    if (infoSize == CoreHeaderSize) {
        width = u16(head, 18);
        height = u16(head, 20);
        planes = u16(head, 22);
        bits = u16(head, 24);
        paletteEntrySize = 3;
    } else {
        width = qint32(u32(head, 18));
        height = qint32(u32(head, 22));
        planes = u16(head, 26);
        bits = u16(head, 28);
        compression = u32(head, 30);
        colorsUsed = u32(head, 46);
        // The plain information header keeps the three bit-field masks after it.
        if (infoSize == InfoHeaderSize && compression == BiBitfields)
            headersEnd += 12;
    }

    const bool topDown = height < 0;
    const qint64 rows = topDown ? -height : height;
    if (width < 1 || width > MaxBitmapSide || rows < 1 || rows > MaxBitmapSide)
        return false;
    if (planes != 1)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;

    switch (compression) {
    case BiRgb:
        break;
    case BiBitfields:
        if (bits != 16 && bits != 32)
            return false;
        break;
    case BiRle8:
    case BiRle4:
        if (bits != (compression == BiRle8 ? 8 : 4) || topDown)
            return false;
        break;
    default:
        return false;
    }

    qint64 paletteEntries = colorsUsed;
    if (bits <= 8) {
        const qint64 most = qint64(1) << bits;
        if (paletteEntries == 0)
            paletteEntries = most;
        if (paletteEntries > most)
            return false;
    }
    const qint64 paletteEnd = headersEnd + paletteEntries * paletteEntrySize;
    if (pixelOffset < paletteEnd || pixelOffset >= fileSize)
        return false;

    if (compression == BiRle8 || compression == BiRle4)
        return true;
    const qint64 stride = (width * bits + 31) / 32 * 4;
    return pixelOffset + stride * rows <= fileSize;
}

QImage readOwnBitmap(const QString& path)
{
    QImageReader reader(path, QByteArrayLiteral("bmp"));
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

namespace {

// The header check of a file open at its start, then Qt's BMP reader and no other.
std::optional<QImage> decodeSkin(QIODevice& device, qint64 fileSize)
{
    const QByteArray head = device.read(BmpHeaderBytes);
    if (!isPlausibleBmpHeader(head, fileSize) || !device.seek(0))
        return std::nullopt;

    QImageReader reader(&device, QByteArrayLiteral("bmp"));
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    QImage image = clearedPictureFor(head);
    const uchar* cleared = image.isNull() ? nullptr : image.constBits();
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    // Decoded into a picture of the reader's own instead: pixels may be unset, so the
    // file fails like an unreadable one.
    if (cleared && image.constBits() != cleared)
        return std::nullopt;
    return image;
}

}

std::optional<QImage> loadSkinBitmap(const QString& path)
{
    // One open file for the check and the decoding, so both see the same bytes.
    QFile file(path);
    if (!openRegularFile(file))
        return std::nullopt;
    return decodeSkin(file, file.size());
}

std::optional<QImage> skinBitmapFromBytes(const QByteArray& bytes, qint64 fileSize)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Only the bytes at hand count: the reader must not run past them.
    return decodeSkin(buffer, std::min(fileSize, qint64(bytes.size())));
}

namespace {

void put16(QByteArray& b, qsizetype at, quint16 value)
{
    b[at] = char(value & 0xff);
    b[at + 1] = char(value >> 8);
}

void put32(QByteArray& b, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((value >> (8 * i)) & 0xff);
}

// The side that a header's width or height field gives; INT_MIN negated safely.
qint64 sideOf(qint32 field)
{
    return field < 0 ? -qint64(field) : qint64(field);
}

// A bitmap of its own of width x height pixels (rows left zero), with the file's headers
// and colour table, so that Qt's reader decodes its pixels as it would have decoded them
// in the whole file.
QByteArray sampleFile(
    QByteArrayView head, const BmpLayout& layout, qint64 width, qint64 height, qint64 stride)
{
    QByteArray sample = head.first(layout.headersEnd).toByteArray();
    sample.append(QByteArray(stride * height, '\0'));
    put32(sample, 2, quint32(sample.size()));
    put32(sample, 10, quint32(layout.headersEnd));
    if (u32(head, 14) == CoreHeaderSize) {
        put16(sample, 18, quint16(width));
        put16(sample, 20, quint16(height));
    } else {
        put32(sample, 18, quint32(width));
        put32(sample, 22, quint32(layout.topDown ? -height : height));
        put32(sample, 34, quint32(stride * height));
    }
    return sample;
}

}

FileRange BmpLayout::rowRange(int row, int first, int last) const
{
    const qint64 fileRow = topDown ? row : size.height() - 1 - row;
    const qint64 rowStart = pixelOffset + fileRow * stride;
    const qint64 begin = rowStart + qint64(first) * bits / 8;
    const qint64 end = rowStart + (qint64(last + 1) * bits + 7) / 8;
    return { begin, end - begin };
}

std::optional<BmpLayout> bmpLayout(QByteArrayView head, qint64 fileSize)
{
    if (!isPlausibleBmpHeader(head, fileSize))
        return std::nullopt;
    BmpLayout layout;
    const quint32 infoSize = u32(head, 14);
    qint64 width = 0;
    qint64 height = 0;
    quint32 compression = BiRgb;
    qint64 colorsUsed = 0;
    qint64 entrySize = 4;
    qint64 headersEnd = FileHeaderSize + infoSize;
    if (infoSize == CoreHeaderSize) {
        width = u16(head, 18);
        height = u16(head, 20);
        layout.bits = u16(head, 24);
        entrySize = 3;
    } else {
        width = qint32(u32(head, 18));
        height = qint32(u32(head, 22));
        layout.bits = u16(head, 28);
        compression = u32(head, 30);
        colorsUsed = u32(head, 46);
        if (infoSize == InfoHeaderSize && compression == BiBitfields)
            headersEnd += 12;
    }
    if (layout.bits <= 8)
        layout.paletteEntries = colorsUsed != 0 ? colorsUsed : qint64(1) << layout.bits;
    headersEnd += layout.paletteEntries * entrySize;
    layout.topDown = height < 0;
    layout.size = QSize(int(width), int(sideOf(qint32(height))));
    layout.compressed = compression == BiRle8 || compression == BiRle4;
    layout.headersEnd = headersEnd;
    layout.pixelOffset = u32(head, 10);
    layout.stride = (width * layout.bits + 31) / 32 * 4;
    return layout;
}

std::optional<QSize> oversizedBmp(QByteArrayView head)
{
    if (head.size() < FileHeaderSize + 12 || head[0] != 'B' || head[1] != 'M')
        return std::nullopt;
    const quint32 infoSize = u32(head, 14);
    qint64 width = 0;
    qint64 height = 0;
    if (infoSize == CoreHeaderSize) {
        width = u16(head, 18);
        height = u16(head, 20);
    } else if (infoSize == InfoHeaderSize || infoSize == V4HeaderSize || infoSize == V5HeaderSize) {
        width = qint32(u32(head, 18));
        height = sideOf(qint32(u32(head, 22)));
    } else {
        return std::nullopt;
    }
    if (width < 1 || height < 1 || (width <= MaxBitmapSide && height <= MaxBitmapSide))
        return std::nullopt;
    return QSize(int(std::min<qint64>(width, INT_MAX)), int(std::min<qint64>(height, INT_MAX)));
}

std::optional<QImage> bmpSample(QByteArrayView head, const BmpLayout& layout, const QList<int>& columns,
    const QList<int>& rows, QByteArrayView rowBytes)
{
    if (layout.compressed || columns.isEmpty() || rows.isEmpty() || head.size() < layout.headersEnd)
        return std::nullopt;
    const int first = *std::min_element(columns.cbegin(), columns.cend());
    const int last = *std::max_element(columns.cbegin(), columns.cend());
    if (first < 0 || last >= layout.size.width())
        return std::nullopt;
    const int bits = layout.bits;
    const qint64 width = columns.size();
    const qint64 height = rows.size();
    const qint64 stride = (width * bits + 31) / 32 * 4;

    QByteArray sample = sampleFile(head, layout, width, height, stride);
    qint64 at = 0;
    const qint64 firstBit = qint64(first) * bits / 8 * 8;
    for (qint64 r = 0; r < height; ++r) {
        const int row = rows.at(r);
        if (row < 0 || row >= layout.size.height())
            return std::nullopt;
        const qint64 length = layout.rowRange(row, first, last).length;
        if (at + length > rowBytes.size())
            return std::nullopt;
        const QByteArrayView source = rowBytes.sliced(at, length);
        at += length;
        char* target = sample.data() + layout.headersEnd + (layout.topDown ? r : height - 1 - r) * stride;
        for (qint64 c = 0; c < width; ++c) {
            const qint64 bit = qint64(columns.at(c)) * bits - firstBit;
            if (bits >= 8) {
                std::memcpy(target + c * bits / 8, source.data() + bit / 8, size_t(bits / 8));
                continue;
            }
            const int mask = (1 << bits) - 1;
            const int value = (quint8(source[bit / 8]) >> (8 - bits - bit % 8)) & mask;
            const qint64 out = c * bits;
            target[out / 8] = char(quint8(target[out / 8]) | (value << (8 - bits - out % 8)));
        }
    }
    if (at != rowBytes.size())
        return std::nullopt;
    return skinBitmapFromBytes(sample, sample.size());
}

BmpRleSampler::BmpRleSampler(const BmpLayout& layout, const QList<int>& columns, const QList<int>& rows)
    : m_layout(layout)
    , m_columns(columns)
    , m_rows(rows)
    , m_slot(size_t(std::max(layout.size.height(), 0)), -1)
    , m_y(layout.size.height() - 1)
{
    m_valid = layout.compressed && !columns.isEmpty() && !rows.isEmpty();
    for (const int column : columns)
        m_valid = m_valid && column >= 0 && column < layout.size.width();
    int slots = 0;
    for (const int row : rows) {
        if (row < 0 || row >= layout.size.height()) {
            m_valid = false;
            break;
        }
        if (m_slot[size_t(row)] < 0)
            m_slot[size_t(row)] = slots++;
        m_topShown = std::min(m_topShown, qint64(row));
    }
    if (m_valid)
        m_kept.assign(size_t(slots) * size_t(layout.size.width()), 0);
}

bool BmpRleSampler::feed(QByteArrayView bytes, bool last)
{
    if (!m_valid || m_ended)
        return false;
    m_carry.append(bytes.data(), bytes.size());
    const QByteArrayView data(m_carry);
    const qint64 width = m_layout.size.width();
    const bool four = m_layout.bits == 4;
    auto put = [&](int index) {
        if (m_x < width) {
            const int slot = m_slot[size_t(m_y)];
            if (slot >= 0)
                m_kept[size_t(slot) * size_t(width) + size_t(m_x)] = quint8(index);
        }
        ++m_x;
    };
    qsizetype at = 0;
    // Rows run bottom-up, up to the top shown one; a record cut off by the end of a piece
    // waits for the next one.
    while (m_y >= m_topShown) {
        if (at + 2 > data.size())
            break;
        const int count = quint8(data[at]);
        const int value = quint8(data[at + 1]);
        // Runs beyond the row's end are cut there; a row that is not shown is passed over.
        const bool shown = m_slot[size_t(m_y)] >= 0;
        if (count > 0) {
            const qint64 pixels = std::clamp<qint64>(width - m_x, 0, count);
            if (!shown)
                m_x += pixels;
            for (int i = 0; shown && i < pixels; ++i)
                put(four ? (i % 2 == 0 ? value >> 4 : value & 0x0f) : value);
            at += 2;
            continue;
        }
        if (value == 0) {
            // End of a line.
            m_x = 0;
            --m_y;
            at += 2;
        } else if (value == 1) {
            m_ended = true;
            break;
        } else if (value == 2) {
            if (at + 4 > data.size()) {
                m_ended = last;
                break;
            }
            m_x += quint8(data[at + 2]);
            m_y -= quint8(data[at + 3]);
            at += 4;
        } else {
            // Pixels as they are, padded to a 16-bit word; those the file has, at its end.
            const qsizetype bytes = four ? (value + 1) / 2 : value;
            const qsizetype record = 2 + bytes + bytes % 2;
            if (at + record > data.size() && !last)
                break;
            if (!shown)
                m_x += value;
            for (int i = 0; shown && i < value && at + 2 + (four ? i / 2 : i) < data.size(); ++i) {
                const int byte = quint8(data[at + 2 + (four ? i / 2 : i)]);
                put(four ? (i % 2 == 0 ? byte >> 4 : byte & 0x0f) : byte);
            }
            at += record;
        }
    }
    if (m_y < m_topShown || last)
        m_ended = true;
    m_carry.remove(0, std::min(at, m_carry.size()));
    if (m_ended)
        m_carry.clear();
    return !m_ended;
}

std::optional<QImage> BmpRleSampler::sample(QByteArrayView head) const
{
    if (!m_valid || head.size() < m_layout.headersEnd)
        return std::nullopt;
    // An uncompressed 8-bit bitmap of the shown pixels with the file's colour table.
    const qint64 width = m_columns.size();
    const qint64 height = m_rows.size();
    const qint64 stride = (width + 3) / 4 * 4;
    const qint64 fullWidth = m_layout.size.width();
    QByteArray sample = sampleFile(head, m_layout, width, height, stride);
    put16(sample, 28, 8);
    put32(sample, 30, BiRgb);
    put32(sample, 46, quint32(m_layout.paletteEntries));
    for (qint64 r = 0; r < height; ++r) {
        const quint8* source = m_kept.data() + size_t(m_slot[size_t(m_rows.at(r))]) * size_t(fullWidth);
        char* target = sample.data() + m_layout.headersEnd + (height - 1 - r) * stride;
        for (qint64 c = 0; c < width; ++c)
            target[c] = char(source[m_columns.at(c)]);
    }
    return skinBitmapFromBytes(sample, sample.size());
}

std::optional<QImage> bmpRleSample(
    QByteArrayView file, const BmpLayout& layout, const QList<int>& columns, const QList<int>& rows)
{
    if (layout.pixelOffset >= file.size())
        return std::nullopt;
    BmpRleSampler sampler(layout, columns, rows);
    sampler.feed(file.sliced(layout.pixelOffset), true);
    return sampler.sample(file);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "tools/bitmaps/BmpWriter.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>

namespace {

// 96 pixels per inch.
constexpr std::uint32_t PixelsPerMetre = 3780;

// Only ever lengthens b, with zero bytes. Header fields can therefore be stored in any order, and
// writing one again leaves the bytes after it as they were.
void grow(Bytes& b, std::size_t size)
{
    if (b.size() < size)
        b.resize(size, 0);
}

// File header, 40-byte information header and colour table, then the pixel data.
Bytes soundFile(const RgbImage& image, std::uint16_t bits, std::uint32_t compression,
    std::span<const Rgb> palette, const Bytes& data)
{
    // Two headers of 14 and 40 bytes, then 4 bytes per colour: a table of 16 colours puts the
    // pixels at 54 + 64 = 118, no table at 54.
    const std::uint32_t offset = 14 + 40 + std::uint32_t(palette.size()) * 4;
    BmpHeader header;
    header.fileSize = offset + std::uint32_t(data.size());
    header.dataOffset = offset;
    header.width = image.width;
    header.height = image.height;
    header.bits = bits;
    header.compression = compression;
    header.imageSize = std::uint32_t(data.size());
    header.pixelsPerMetre = PixelsPerMetre;
    header.colorsUsed = std::uint32_t(palette.size());
    Bytes b;
    writeBmpHeaders(b, header);
    // The headers end at byte 54 here, as no caller asks for bit fields, and the table ends at
    // offset. Appending the data then puts it just where dataOffset says.
    writePalette(b, 14 + 40, palette);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// Linear search; when a colour is listed twice the first entry wins. The cast loses nothing
// because the callers hold their tables to 16 or 256 entries.
std::uint8_t paletteIndex(std::span<const Rgb> palette, Rgb colour)
{
    const auto it = std::find(palette.begin(), palette.end(), colour);
    if (it == palette.end())
        throw std::runtime_error("colour outside the palette");
    return std::uint8_t(it - palette.begin());
}

// The picture's own colours in order of first appearance; at most 256.
std::vector<Rgb> ownPalette(const RgbImage& image)
{
    std::vector<Rgb> palette;
    std::map<Rgb, bool> seen;
    // A colour not met before gets a false entry from the lookup itself, so the map only answers
    // "seen yet?" while the vector keeps the order.
    for (const Rgb& colour : image.pixels)
        if (!seen[colour]) {
            seen[colour] = true;
            palette.push_back(colour);
        }
    // Checked after the whole picture has been read, so that the message can give the full count.
    // Beyond 256 an index would no longer fit the byte that paletteIndex returns.
    if (palette.size() > 256)
        throw std::runtime_error("more than 256 colours: " + std::to_string(palette.size()));
    return palette;
}

}

void putU16(Bytes& b, std::size_t at, std::uint16_t v)
{
    grow(b, at + 2);
    b[at] = std::uint8_t(v & 0xff);
    b[at + 1] = std::uint8_t(v >> 8);
}

void putU32(Bytes& b, std::size_t at, std::uint32_t v)
{
    grow(b, at + 4);
    for (std::size_t i = 0; i < 4; ++i)
        b[at + i] = std::uint8_t((v >> (8 * i)) & 0xff);
}

std::size_t bmpMaskBytes(const BmpHeader& header)
{
    // Three masks of 4 bytes. Larger headers count the masks in their own size, so nothing extra
    // is reported for them.
    return header.infoSize == 40 && header.compression == BiBitFields ? 12 : 0;
}

void writeBmpHeaders(Bytes& b, const BmpHeader& header)
{
    grow(b, 14);
    b[0] = 'B';
    b[1] = 'M';
    putU32(b, 2, header.fileSize);
    putU32(b, 6, 0);
    putU32(b, 10, header.dataOffset);
    putU32(b, 14, header.infoSize);
    // The core header ends at byte 26; sides are cut to their low 16 bits, so a width of 70000 is
    // stored as 4464.
    if (header.infoSize == 12) {
        putU16(b, 18, std::uint16_t(header.width));
        putU16(b, 20, std::uint16_t(header.height));
        putU16(b, 22, header.planes);
        putU16(b, 24, header.bits);
        return;
    }
    putU32(b, 18, std::uint32_t(header.width));
    putU32(b, 22, std::uint32_t(header.height));
    putU16(b, 26, header.planes);
    putU16(b, 28, header.bits);
    putU32(b, 30, header.compression);
    putU32(b, 34, header.imageSize);
    putU32(b, 38, header.pixelsPerMetre);
    // One field serves both the horizontal and the vertical resolution.
    putU32(b, 42, header.pixelsPerMetre);
    putU32(b, 46, header.colorsUsed);
    putU32(b, 50, 0);
    if (header.compression == BiBitFields) {
        const bool wide = header.bits == 32;
        putU32(b, 54, wide ? 0x00ff0000 : 0xf800);
        putU32(b, 58, wide ? 0x0000ff00 : 0x07e0);
        putU32(b, 62, wide ? 0x000000ff : 0x001f);
    }
    // Masks stored above survive, since grow only appends: the buffer becomes at least 122 or 138
    // bytes long.
    if (header.infoSize == 108 || header.infoSize == 124)
        grow(b, 14 + header.infoSize);
}

void writePalette(Bytes& b, std::size_t at, std::span<const Rgb> palette, int entrySize)
{
    const std::size_t size = entrySize == 3 ? 3 : 4;
    // Needed before the loop, which indexes b directly.
    grow(b, at + palette.size() * size);
    for (const Rgb& entry : palette) {
        b[at] = entry.b;
        b[at + 1] = entry.g;
        b[at + 2] = entry.r;
        if (size == 4)
            b[at + 3] = 0;
        at += size;
    }
}

std::size_t bmpStride(int width, int bits)
{
    // Rounds the bits up to whole words: 17 pixels of 4 bits are 68 bits, (68 + 31) / 32 = 3
    // words, so 12 bytes.
    return (std::size_t(width) * std::size_t(bits) + 31) / 32 * 4;
}

Bytes encodeBmp4(const RgbImage& image, std::span<const Rgb> palette)
{
    // An index above 15 would spill out of its four bits.
    if (palette.size() > 16)
        throw std::runtime_error("more than 16 colours in a 4-bit palette");
    const std::size_t rowBytes = bmpStride(image.width, 4);
    Bytes data;
    for (int y = image.height - 1; y >= 0; --y) {
        Bytes row(rowBytes, 0);
        // Two pixels share a byte, the even column in the high half: x = 3 goes to the low half of
        // byte 1. The row must start as zeros because the indices are or-ed in.
        for (int x = 0; x < image.width; ++x)
            row[std::size_t(x) / 2]
                |= std::uint8_t(paletteIndex(palette, image.at(x, y)) << (x % 2 == 0 ? 4 : 0));
        data.insert(data.end(), row.begin(), row.end());
    }
    return soundFile(image, 4, BiRgb, palette, data);
}

Bytes encodeBmp8(const RgbImage& image)
{
    const std::vector<Rgb> palette = ownPalette(image);
    const std::size_t rowBytes = bmpStride(image.width, 8);
    Bytes data;
    for (int y = image.height - 1; y >= 0; --y) {
        Bytes row(rowBytes, 0);
        for (int x = 0; x < image.width; ++x)
            row[std::size_t(x)] = paletteIndex(palette, image.at(x, y));
        data.insert(data.end(), row.begin(), row.end());
    }
    return soundFile(image, 8, BiRgb, palette, data);
}

Bytes encodeBmpRle8(const RgbImage& image)
{
    const std::vector<Rgb> palette = ownPalette(image);
    Bytes data;
    for (int y = image.height - 1; y >= 0; --y) {
        int x = 0;
        while (x < image.width) {
            const std::uint8_t index = paletteIndex(palette, image.at(x, y));
            int run = 1;
            // The count is a single byte, so a row of 300 equal pixels becomes runs of 255 and 45.
            // The width is tested first, before the pixel is read.
            while (x + run < image.width && run < 255 && paletteIndex(palette, image.at(x + run, y)) == index)
                ++run;
            // A run is at least 1, so this byte is never the zero that introduces an escape.
            data.push_back(std::uint8_t(run));
            data.push_back(index);
            x += run;
        }
        // Escape pairs: 0 0 ends a line, 0 1 ends the bitmap. Rows go bottom-up, so y == 0 is the
        // last one written.
        data.push_back(0);
        data.push_back(y == 0 ? 1 : 0);
    }
    return soundFile(image, 8, BiRle8, palette, data);
}

Bytes encodeBmp24(const RgbImage& image)
{
    const std::size_t rowBytes = bmpStride(image.width, 24);
    Bytes data;
    for (int y = image.height - 1; y >= 0; --y) {
        Bytes row(rowBytes, 0);
        for (int x = 0; x < image.width; ++x) {
            const Rgb p = image.at(x, y);
            // The file wants blue first; bytes past the last pixel stay zero as padding.
            row[std::size_t(x) * 3] = p.b;
            row[std::size_t(x) * 3 + 1] = p.g;
            row[std::size_t(x) * 3 + 2] = p.r;
        }
        data.insert(data.end(), row.begin(), row.end());
    }
    return soundFile(image, 24, BiRgb, {}, data);
}

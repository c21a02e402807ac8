// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "tools/bitmaps/RgbImage.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Windows BMP files: a writer of the headers field by field, which can describe broken
// files as well as sound ones, and encoders of whole pictures into sound files.

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint32_t BiRgb = 0;
inline constexpr std::uint32_t BiRle8 = 1;
inline constexpr std::uint32_t BiBitFields = 3;

// Store v little-endian at byte at of b, growing b when it is shorter.
void putU16(Bytes& b, std::size_t at, std::uint16_t v);
void putU32(Bytes& b, std::size_t at, std::uint32_t v);

// The fields of the file header and of the information header, written as they are given.
struct BmpHeader {
    std::uint32_t fileSize = 0;
    std::uint32_t dataOffset = 0;
    // 12 is the OS/2 core header (16-bit sides, nothing after the bit count); any other
    // size gets the 40-byte layout, which the V4 (108) and V5 (124) headers begin with.
    std::uint32_t infoSize = 40;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 1;
    std::uint16_t bits = 24;
    std::uint32_t compression = BiRgb;
    std::uint32_t imageSize = 0;
    std::uint32_t pixelsPerMetre = 0;
    std::uint32_t colorsUsed = 0;
};

// Bytes of the bit-field masks that writeBmpHeaders puts after a 40-byte header.
std::size_t bmpMaskBytes(const BmpHeader& header);

// Writes the file header at byte 0 of b and the information header at byte 14. With bit
// fields and a header other than the core one, the red, green and blue masks (8-8-8 for
// 32 bits, else 5-6-5) follow at byte 54: after a 40-byte header, or inside a V4 or V5
// header, whose other fields stay zero.
void writeBmpHeaders(Bytes& b, const BmpHeader& header);

// Writes a colour table at byte at: blue, green, red, then a zero unless entrySize is 3
// (the core header's table).
void writePalette(Bytes& b, std::size_t at, std::span<const Rgb> palette, int entrySize = 4);

// Bytes of one row of pixels: rows are padded to whole 32-bit words.
std::size_t bmpStride(int width, int bits);

// Sound files of a whole picture: a 40-byte header, 96 pixels per inch, rows bottom-up.
// Each throws std::runtime_error when the picture does not fit the format.

// 4 bits per pixel with the given table of up to 16 colours, which holds every colour of the picture.
Bytes encodeBmp4(const RgbImage& image, std::span<const Rgb> palette);
// 8 bits per pixel with the picture's own colours, in order of first appearance (at most 256).
Bytes encodeBmp8(const RgbImage& image);
// RLE8 with the picture's own colours: runs of one index per row, an end of line after
// each row but the last, which ends with the end of the bitmap.
Bytes encodeBmpRle8(const RgbImage& image);
// 24 bits per pixel, no table.
Bytes encodeBmp24(const RgbImage& image);

#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

"""Writes a Windows icon (.ico) holding one picture, the given BMP file's.

An icon's picture is the bitmap's info header and pixels (the file header dropped), its
height doubled to count the AND mask that follows the pixels; an all-zero mask keeps
every pixel."""
import struct
import sys


def main(source, target):
    data = open(source, "rb").read()
    if data[:2] != b"BM":
        sys.exit(f"{source}: not a BMP file")
    offset = struct.unpack_from("<I", data, 10)[0]
    dib = bytearray(data[14:])
    size, width, height, planes, bits = struct.unpack_from("<IiiHH", dib, 0)
    if size < 40 or width <= 0 or height <= 0 or width > 256 or height > 256:
        sys.exit(f"{source}: unsupported bitmap for an icon")
    colours = 0 if bits >= 8 else 1 << bits
    palette = struct.unpack_from("<I", dib, 32)[0] or (1 << bits if bits <= 8 else 0)
    # In an icon the pixels follow the colour table at once.
    if offset != 14 + size + 4 * palette:
        sys.exit(f"{source}: a gap before the pixels, unsupported for an icon")
    struct.pack_into("<i", dib, 8, height * 2)
    mask_row = ((width + 31) // 32) * 4
    dib += bytes(mask_row * height)
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width % 256, height % 256, colours, 0, planes, bits,
                        len(dib), 6 + 16)
    with open(target, "wb") as out:
        out.write(header + entry + bytes(dib))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: bmp_to_ico.py <picture.bmp> <icon.ico>")
    main(sys.argv[1], sys.argv[2])

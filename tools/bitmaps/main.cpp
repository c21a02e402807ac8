// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

// Writes the program's bitmaps into a source tree: the four built-in pictures of the
// clock window, the About window's clock picture and the icon (resources/), and the
// shipped skins (skins/). Everything is drawn pixel by pixel, so the output is the
// same on every run and every machine.
//
//   makebitmaps <source directory>

#include "tools/bitmaps/BmpWriter.h"
#include "tools/bitmaps/BuiltinPictures.h"
#include "tools/bitmaps/Skins.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

namespace {

using Encoder = std::function<Bytes(const RgbImage&)>;

Bytes standardBmp4(const RgbImage& image)
{
    return encodeBmp4(image, StandardPalette);
}

void writeFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
    std::printf("%s (%zu bytes)\n", path.string().c_str(), bytes.size());
}

void writeSkin(const std::filesystem::path& dir, const Skin& skin, const Encoder& encode)
{
    writeFile(dir / "header.bmp", encode(skin.header.image()));
    writeFile(dir / "Min.bmp", encode(skin.min.image()));
    writeFile(dir / "Close.bmp", encode(skin.close.image()));
    writeFile(dir / "Back.bmp", encode(skin.back.image()));
}

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <source directory>\n", argv[0]);
        return 2;
    }
    try {
        const std::filesystem::path root(argv[1]);
        const Skin builtIn = builtInSkin();
        writeSkin(root / "resources", builtIn, standardBmp4);
        writeFile(root / "resources" / "clock.bmp", standardBmp4(clockPicture().image()));
        writeFile(root / "resources" / "icon.bmp", standardBmp4(iconPicture().image()));

        writeSkin(root / "skins" / "default", builtIn, standardBmp4);
        writeSkin(root / "skins" / "ocean", oceanSkin(), encodeBmp24);
        writeSkin(root / "skins" / "ember", emberSkin(), encodeBmp8);
        writeSkin(root / "skins" / "night", nightSkin(), encodeBmpRle8);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "makebitmaps: %s\n", error.what());
        return 1;
    }
    return 0;
}

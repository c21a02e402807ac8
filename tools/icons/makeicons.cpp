// Writes the program's icon for the hicolor theme at the given sizes, from the
// 32x32 icon bitmap: <outdir>/<n>x<n>/apps/solvane.png. The bitmap has no mask; its
// corner colour is its background and becomes transparent. Larger sizes are scaled
// up by whole pixels first, so the pixel picture stays sharp, then smoothly to size.
#include <cstdio>
#include <QDir>
#include <QImage>

namespace {

QImage iconAt(const QImage& picture, int size)
{
    if (size <= picture.width())
        return picture.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const int factor = (size + picture.width() - 1) / picture.width();
    const QImage sharp = picture.scaled(
        picture.width() * factor, picture.height() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (sharp.width() == size)
        return sharp;
    return sharp.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: makeicons ICON.bmp OUTDIR SIZE...\n");
        return 2;
    }
    QImage picture;
    if (!picture.load(QString::fromLocal8Bit(argv[1]), "BMP")) {
        std::fprintf(stderr, "makeicons: cannot read %s\n", argv[1]);
        return 1;
    }
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb background = picture.pixel(0, 0);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) == background)
                picture.setPixel(x, y, qRgba(0, 0, 0, 0));
        }
    }

    // Premultiplied, so smooth scaling does not darken the edges towards the transparent background.
    picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QDir out(QString::fromLocal8Bit(argv[2]));
    for (int i = 3; i < argc; ++i) {
        bool valid = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&valid);
        if (!valid || size < 1 || size > 1024) {
            std::fprintf(stderr, "makeicons: bad size %s\n", argv[i]);
            return 2;
        }
        const QString dir = QStringLiteral("%1x%1/apps").arg(size);
        if (!out.mkpath(dir)
            || !iconAt(picture, size).save(out.filePath(dir + QStringLiteral("/solvane.png")), "PNG")) {
            std::fprintf(stderr, "makeicons: cannot write the %dx%d icon\n", size, size);
            return 1;
        }
    }
    return 0;
}

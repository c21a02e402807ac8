// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/image/BmpCheck.h"

#include <cmath>
#include <numbers>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTest>

namespace {

// The standard 16-colour palette, in its order.
const QList<QRgb> StandardPalette {
    qRgb(0, 0, 0),
    qRgb(128, 0, 0),
    qRgb(0, 128, 0),
    qRgb(128, 128, 0),
    qRgb(0, 0, 128),
    qRgb(128, 0, 128),
    qRgb(0, 128, 128),
    qRgb(128, 128, 128),
    qRgb(192, 192, 192),
    qRgb(255, 0, 0),
    qRgb(0, 255, 0),
    qRgb(255, 255, 0),
    qRgb(0, 0, 255),
    qRgb(255, 0, 255),
    qRgb(0, 255, 255),
    qRgb(255, 255, 255),
};

// The values are positions in StandardPalette, so Gray is (128, 128, 128) and Silver (192, 192,
// 192). The data rows wrap them in int() because a QTest column takes only its declared type.
enum Index { Black = 0, Maroon = 1, Gray = 7, Silver = 8, White = 15 };

QString sourcePath(const QString& relative)
{
    return QDir(qEnvironmentVariable("SOLVANE_SOURCE_DIR")).filePath(relative);
}

// A file that can't be opened gives the same empty array as an empty file, so a caller that
// compares two reads must first check that one of them holds something.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Little-endian. Each byte goes through quint8 first, since a signed char of 0x80 or more would
// spread its sign bit over the higher bytes. The bytes EE 05 00 00 give 238 + 1280 = 1518. The
// caller must know that four bytes exist at the offset.
quint32 u32(const QByteArray& b, qsizetype at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
        | quint32(quint8(b[at + 3])) << 24;
}

quint16 u16(const QByteArray& b, qsizetype at)
{
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

// An uncompressed bottom-up 4-bit BMP read straight from its bytes, independent of Qt.
class FourBitBmp {
public:
    explicit FourBitBmp(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {
    }
    int width() const { return int(u32(m_bytes, 18)); }
    int height() const { return int(u32(m_bytes, 22)); }
    // Rows are padded to whole 32-bit words: a width of 50 is 200 bits, rounded up to 7 words or
    // 28 bytes, and a width of 174 gives 88.
    int stride() const { return (width() * 4 + 31) / 32 * 4; }
    int index(int x, int y) const
    {
        // The pixels start at 118 = 14 + 40 + 16 * 4, after both headers and the palette, and the
        // top row is stored last. In the 50 x 50 clock, (25, 5) is byte 118 + 44 * 28 + 12 = 1362.
        // Neither coordinate is checked against the picture's size; windowPictureColours relies on
        // that to read past the width.
        const quint8 byte = quint8(m_bytes[118 + qsizetype(height() - 1 - y) * stride() + x / 2]);
        // Two pixels share a byte, the left one in the high half, so x = 24 and x = 25 both read
        // byte 12 of their row.
        return x % 2 == 0 ? byte >> 4 : byte & 0x0f;
    }
    QRgb paletteEntry(int i) const
    {
        // The palette follows the 14-byte and 40-byte headers. An entry is stored as blue, green,
        // red and a reserved byte, so entry 1, at 58, holds 0, 0, 128, 0 for maroon.
        const qsizetype at = 54 + 4 * i;
        return qRgb(quint8(m_bytes[at + 2]), quint8(m_bytes[at + 1]), quint8(m_bytes[at]));
    }
    quint8 paletteReserved(int i) const { return quint8(m_bytes[54 + 4 * i + 3]); }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

}

class TestBuiltInPictures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void fourBitFiles_data();
    void fourBitFiles();
    void clockFileLayout();
    void clockPixels_data();
    void clockPixels();
    void clockMarks_data();
    void clockMarks();
    void clockUsesThreeColours();
    void clockCircleIsClosedAndRound();
    void windowPictureColours_data();
    void windowPictureColours();
    void windowPictureEdges_data();
    void windowPictureEdges();
    void qtDecodesTheSamePixels_data();
    void qtDecodesTheSamePixels();
    void resourcesHoldThePictures_data();
    void resourcesHoldThePictures();
    void everySkinHasFourLoadableBitmaps();
    void defaultSkinIsTheBuiltInLook_data();
    void defaultSkinIsTheBuiltInLook();

private:
    // Empty until initTestCase fills it, then only read by the clock tests.
    FourBitBmp m_clock { QByteArray() };
};

void TestBuiltInPictures::initTestCase()
{
    // When this function fails, Qt Test runs none of the other tests, so they can build paths from
    // the variable without checking it again.
    QVERIFY2(qEnvironmentVariableIsSet("SOLVANE_SOURCE_DIR"), "SOLVANE_SOURCE_DIR is not set");
    // Registers the compiled-in files explicitly, as a resource linked from a static library may
    // otherwise be left out; the ":/images/" reads depend on it.
    Q_INIT_RESOURCE(resources);
    m_clock = FourBitBmp(readFile(sourcePath(QStringLiteral("resources/clock.bmp"))));
    // 118 + 50 rows * 28 bytes. With the size settled here, the clock tests may index any pixel
    // from (0, 0) to (49, 49) without a bounds check of their own.
    QCOMPARE(m_clock.bytes().size(), 1518);
}

// These rows also feed qtDecodesTheSamePixels and resourcesHoldThePictures, so a picture added
// here is checked by all three tests, and the column names must match their QFETCH calls.
void TestBuiltInPictures::fourBitFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");

    QTest::newRow("header") << "header.bmp" << 174 << 19;
    QTest::newRow("Min") << "Min.bmp" << 17 << 17;
    QTest::newRow("Close") << "Close.bmp" << 15 << 16;
    QTest::newRow("Back") << "Back.bmp" << 174 << 127;
    QTest::newRow("clock") << "clock.bmp" << 50 << 50;
    QTest::newRow("icon") << "icon.bmp" << 32 << 32;
}

// Uncompressed bottom-up 4-bit files with a 40-byte header and the standard palette.
void TestBuiltInPictures::fourBitFiles()
{
    QFETCH(QString, file);
    QFETCH(int, width);
    QFETCH(int, height);
    const FourBitBmp bmp(readFile(sourcePath(QStringLiteral("resources/") + file)));
    const QByteArray& b = bmp.bytes();
    // Must come before the field reads: a missing or cut-off file stops here instead of being read
    // past its end.
    QVERIFY(b.size() >= 118);
    QCOMPARE(b.left(2), QByteArray("BM"));
    QCOMPARE(qint64(u32(b, 2)), qint64(b.size()));
    QCOMPARE(u32(b, 10), 118u);
    QCOMPARE(u32(b, 14), 40u);
    QCOMPARE(qint32(u32(b, 18)), width);
    // The field is signed, and a top-down file stores a negative height, so matching the positive
    // one also proves the row order that index() assumes.
    QCOMPARE(qint32(u32(b, 22)), height);
    QCOMPARE(u16(b, 26), quint16(1));
    QCOMPARE(u16(b, 28), quint16(4));
    QCOMPARE(u32(b, 30), 0u);
    // Worked out apart from FourBitBmp::stride(), as 4 bytes for each started group of 8 pixels: a
    // width of 17 gives 3 groups and 12 bytes.
    const int stride = (width + 7) / 8 * 4;
    QCOMPARE(b.size(), 118 + stride * height);
    for (int i = 0; i < 16; ++i) {
        // The order matters as much as the colours, because the other tests compare bare index
        // numbers.
        QCOMPARE(bmp.paletteEntry(i), StandardPalette[i]);
        QCOMPARE(bmp.paletteReserved(i), quint8(0));
    }
}

void TestBuiltInPictures::clockFileLayout()
{
    QCOMPARE(m_clock.stride(), 28);
    // Derives the row length from the real file size, (1518 - 118) / 50, to confirm what stride()
    // computes from the width.
    QCOMPARE((m_clock.bytes().size() - 118) / 50, 28);
    // The filler after the 25 bytes of each row.
    for (int row = 0; row < 50; ++row)
        QCOMPARE(m_clock.bytes().mid(118 + row * 28 + 25, 3), QByteArray(3, '\0'));
}

// The picture is centred on (25, 25): the circle has radius 20, so it crosses the axes at 5 and
// 45, and each hand is 15 long, ending at (25, 10) and (40, 25). The silver rows probe just beyond
// these shapes, so a line that is too long or too thick fails as well.
void TestBuiltInPictures::clockPixels_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("index");

    QTest::newRow("circle, top") << 25 << 5 << int(Black);
    QTest::newRow("circle, right") << 45 << 25 << int(Black);
    QTest::newRow("circle, bottom") << 25 << 45 << int(Black);
    QTest::newRow("circle, left") << 5 << 25 << int(Black);
    QTest::newRow("outside the circle, top") << 25 << 4 << int(Silver);
    QTest::newRow("inside the circle, right") << 43 << 21 << int(Silver);
    QTest::newRow("hand tip, up") << 25 << 10 << int(Black);
    QTest::newRow("hand, up") << 25 << 17 << int(Black);
    QTest::newRow("hand by the centre") << 25 << 24 << int(Black);
    QTest::newRow("centre") << 25 << 25 << int(Black);
    QTest::newRow("hand, right") << 33 << 25 << int(Black);
    QTest::newRow("hand tip, right") << 40 << 25 << int(Black);
    QTest::newRow("beyond the upper tip") << 25 << 9 << int(Silver);
    QTest::newRow("beyond the right tip") << 41 << 25 << int(Silver);
    QTest::newRow("beside the upper hand") << 24 << 17 << int(Silver);
    QTest::newRow("below the right hand") << 33 << 26 << int(Silver);
    QTest::newRow("no hand down") << 25 << 30 << int(Silver);
    QTest::newRow("no hand left") << 20 << 25 << int(Silver);
    QTest::newRow("ground, corner") << 0 << 0 << int(Silver);
    QTest::newRow("ground, far corner") << 49 << 49 << int(Silver);
    QTest::newRow("ground, inside") << 15 << 33 << int(Silver);
}

void TestBuiltInPictures::clockPixels()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, index);
    QCOMPARE(m_clock.index(x, y), index);
}

// The centres lie 18 from (25, 25), so each block covers distances 17 to 19 along its axis and
// ends right inside the circle.
void TestBuiltInPictures::clockMarks_data()
{
    QTest::addColumn<int>("cx");
    QTest::addColumn<int>("cy");

    QTest::newRow("twelve") << 25 << 7;
    QTest::newRow("three") << 43 << 25;
    QTest::newRow("six") << 25 << 43;
    QTest::newRow("nine") << 7 << 25;
}

// Each mark is exactly the 3 x 3 block round its centre.
void TestBuiltInPictures::clockMarks()
{
    QFETCH(int, cx);
    QFETCH(int, cy);
    // Scans 5 x 5 pixels, one more on each side than the mark, so a mark that is too large fails
    // too. The circle's black pixels fall in this border and pass, since only maroon is looked
    // for.
    for (int y = cy - 2; y <= cy + 2; ++y) {
        for (int x = cx - 2; x <= cx + 2; ++x) {
            const bool inside = std::abs(x - cx) <= 1 && std::abs(y - cy) <= 1;
            QVERIFY2(
                (m_clock.index(x, y) == Maroon) == inside, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }
}

void TestBuiltInPictures::clockUsesThreeColours()
{
    int maroon = 0;
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 50; ++x) {
            const int i = m_clock.index(x, y);
            QVERIFY(i == Black || i == Maroon || i == Silver);
            maroon += i == Maroon;
        }
    }
    // clockMarks accounts for 9 maroon pixels at each of the four marks, so a total of 36 leaves
    // none elsewhere.
    QCOMPARE(maroon, 4 * 9);
}

// Every black pixel off the hands lies on the circle of radius 20; the circle is
// symmetric about both axes and both diagonals, has no gap, and is a thin closed
// line: each of its pixels touches exactly two others.
void TestBuiltInPictures::clockCircleIsClosedAndRound()
{
    auto onHand
        = [](int x, int y) { return (x == 25 && y >= 10 && y <= 25) || (y == 25 && x >= 25 && x <= 40); };
    auto black = [this](int x, int y) { return m_clock.index(x, y) == Black; };
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 50; ++x) {
            if (onHand(x, y)) {
                // The hands must be solid. They are then left out of the circle checks, which they
                // can't disturb, as they end 5 pixels short of it.
                QVERIFY(black(x, y));
                continue;
            }
            if (!black(x, y))
                continue;
            const double r = std::hypot(x - 25, y - 25);
            // Rounding a point to the nearest pixel moves it by at most about 0.71, hence 0.75.
            // This must precede the checks below: it keeps both coordinates within 5 to 45, so the
            // mirrored and neighbouring pixels stay inside the picture.
            QVERIFY2(std::abs(r - 20) < 0.75, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            QVERIFY(black(50 - x, y));
            QVERIFY(black(x, 50 - y));
            // Swaps the two offsets from the centre, so (45, 25) maps to (25, 45). Together with
            // the two axis mirrors this covers the other diagonal.
            QVERIFY(black(25 + (y - 25), 25 + (x - 25)));
            int neighbours = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    neighbours += (dx != 0 || dy != 0) && black(x + dx, y + dy);
            // One neighbour would mean a loose end, three or more a branch or a thick spot.
            QVERIFY2(neighbours == 2, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }
    // The loop above passes if the circle is missing altogether, so this one walks along it. A
    // degree is about 0.35 pixels at radius 20, so no pixel is stepped over. A gap one pixel wide
    // is hidden by the 3 x 3 search, but its ends fail the neighbour count.
    for (int degree = 0; degree < 360; ++degree) {
        const double a = degree * std::numbers::pi / 180;
        const int x = int(std::lround(25 + 20 * std::cos(a)));
        const int y = int(std::lround(25 + 20 * std::sin(a)));
        bool near = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                near = near || black(x + dx, y + dy);
        QVERIFY2(near, qPrintable(QStringLiteral("gap at %1 degrees").arg(degree)));
    }
}

// Also supplies the rows of defaultSkinIsTheBuiltInLook. The clock can't be listed here, as its
// marks are maroon.
void TestBuiltInPictures::windowPictureColours_data()
{
    QTest::addColumn<QString>("file");

    QTest::newRow("header") << "header.bmp";
    QTest::newRow("Min") << "Min.bmp";
    QTest::newRow("Close") << "Close.bmp";
    QTest::newRow("Back") << "Back.bmp";
}

// Only black, grey, silver and white; and more than a plain fill.
void TestBuiltInPictures::windowPictureColours()
{
    QFETCH(QString, file);
    const FourBitBmp bmp(readFile(sourcePath(QStringLiteral("resources/") + file)));
    QSet<int> used;
    for (int y = 0; y < bmp.height(); ++y)
        for (int x = 0; x < bmp.width(); ++x)
            used.insert(bmp.index(x, y));
    QVERIFY(used.size() >= 3);
    for (int i : used)
        QVERIFY2(i == Black || i == Gray || i == Silver || i == White, qPrintable(QString::number(i)));
    // The pixels the rows' filler bits would give are zero too.
    for (int y = 0; y < bmp.height(); ++y) {
        // A row holds stride * 2 pixels, filler included: the 174-wide header has 176, so x = 174
        // and 175 are read here, and Min.bmp has 24 for its 17.
        for (int x = bmp.width(); x < bmp.stride() * 2; ++x)
            QCOMPARE(bmp.index(x, y), 0);
    }
}

// The rows pin a raised look, white at the left or top and black at the right or bottom, with a
// border two pixels wide at the sides and bottom of Back.bmp.
void TestBuiltInPictures::windowPictureEdges_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("index");

    QTest::newRow("header top") << "header.bmp" << 80 << 0 << int(White);
    QTest::newRow("header left") << "header.bmp" << 0 << 10 << int(White);
    QTest::newRow("header right") << "header.bmp" << 173 << 10 << int(Black);
    QTest::newRow("header ground") << "header.bmp" << 3 << 15 << int(Gray);
    // Twelve points that must be plain grey, reaching the last row, 18, and column 172, right
    // beside the black edge at 173. The coordinates in the row name keep each name distinct.
    for (int x : { 138, 150, 165, 172 })
        for (int y : { 1, 9, 18 })
            QTest::addRow("header plain at %d,%d", x, y) << "header.bmp" << x << y << int(Gray);
    QTest::newRow("Min top left") << "Min.bmp" << 0 << 0 << int(White);
    QTest::newRow("Min bottom right") << "Min.bmp" << 16 << 16 << int(Black);
    QTest::newRow("Min face") << "Min.bmp" << 8 << 5 << int(Silver);
    QTest::newRow("Close top left") << "Close.bmp" << 0 << 0 << int(White);
    QTest::newRow("Close bottom right") << "Close.bmp" << 14 << 15 << int(Black);
    QTest::newRow("Close face") << "Close.bmp" << 7 << 1 << int(Silver);
    QTest::newRow("Back left outer") << "Back.bmp" << 0 << 60 << int(White);
    QTest::newRow("Back left inner") << "Back.bmp" << 1 << 60 << int(White);
    QTest::newRow("Back right inner") << "Back.bmp" << 172 << 60 << int(Black);
    QTest::newRow("Back right outer") << "Back.bmp" << 173 << 60 << int(Black);
    QTest::newRow("Back bottom inner") << "Back.bmp" << 90 << 125 << int(Black);
    QTest::newRow("Back bottom outer") << "Back.bmp" << 90 << 126 << int(Black);
    QTest::newRow("Back ground") << "Back.bmp" << 88 << 60 << int(Silver);
}

void TestBuiltInPictures::windowPictureEdges()
{
    QFETCH(QString, file);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, index);
    const FourBitBmp bmp(readFile(sourcePath(QStringLiteral("resources/") + file)));
    QCOMPARE(bmp.index(x, y), index);
}

void TestBuiltInPictures::qtDecodesTheSamePixels_data()
{
    fourBitFiles_data();
}

void TestBuiltInPictures::qtDecodesTheSamePixels()
{
    QFETCH(QString, file);
    QFETCH(int, width);
    QFETCH(int, height);
    const QString path = sourcePath(QStringLiteral("resources/") + file);
    const FourBitBmp bmp(readFile(path));
    const std::optional<QImage> image = loadSkinBitmap(path);
    QVERIFY(image.has_value());
    QCOMPARE(image->size(), QSize(width, height));
    // Compares colours, not indices, so the check holds whatever pixel format the loader returns.
    // Both sides are opaque QRgb values, so an alpha below 255 would fail as well.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            QCOMPARE(image->pixel(x, y), StandardPalette[bmp.index(x, y)]);
}

void TestBuiltInPictures::resourcesHoldThePictures_data()
{
    fourBitFiles_data();
}

void TestBuiltInPictures::resourcesHoldThePictures()
{
    QFETCH(QString, file);
    const QByteArray resource = readFile(QStringLiteral(":/images/") + file);
    // Without this, a missing resource and a missing source file would both read as empty and
    // compare equal.
    QVERIFY(!resource.isEmpty());
    QCOMPARE(resource, readFile(sourcePath(QStringLiteral("resources/") + file)));
}

void TestBuiltInPictures::everySkinHasFourLoadableBitmaps()
{
    const QDir skins(sourcePath(QStringLiteral("skins")));
    // Each subdirectory counts as a skin, so a new one is tested without any change here.
    const QStringList names = skins.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    QVERIFY(names.contains(QStringLiteral("default")));
    QVERIFY(names.size() >= 3);
    for (const QString& name : names) {
        for (const char* file : { "header.bmp", "Min.bmp", "Close.bmp", "Back.bmp" }) {
            const QString path = skins.filePath(name + QLatin1Char('/') + QLatin1String(file));
            const std::optional<QImage> image = loadSkinBitmap(path);
            QVERIFY2(image.has_value(), qPrintable(path));
            // Only a usable size is asked for; a skin's bitmaps need not match the built-in ones
            // in size or colours.
            QVERIFY(image->width() > 0 && image->height() > 0);
        }
    }
}

void TestBuiltInPictures::defaultSkinIsTheBuiltInLook_data()
{
    windowPictureColours_data();
}

void TestBuiltInPictures::defaultSkinIsTheBuiltInLook()
{
    QFETCH(QString, file);
    const QByteArray skin = readFile(sourcePath(QStringLiteral("skins/default/") + file));
    QVERIFY(!skin.isEmpty());
    // The comparison is byte for byte, so a change to one of these four pictures in resources must
    // be copied to skins/default, and the other way round.
    QCOMPARE(skin, readFile(sourcePath(QStringLiteral("resources/") + file)));
}

QTEST_MAIN(TestBuiltInPictures)
#include "tst_builtinpictures.moc"

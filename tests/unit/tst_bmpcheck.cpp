// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/image/BmpCheck.h"
#include "tools/bitmaps/BmpWriter.h"

#include <climits>
#include <cstdint>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <vector>

namespace {

// QByteArray's constructor copies the bytes, so the result stays valid after the vector, often a
// local of the caller, is gone.
QByteArray toByteArray(const Bytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// Entry i is a grey of level 17 * i (for up to 16 entries).
std::vector<Rgb> greys(int entries)
{
    std::vector<Rgb> palette;
    for (int i = 0; i < entries; ++i) {
        // The level stays within a byte by wrapping: entry 15 is 255, entry 16 is 272 & 0xff = 16.
        // As 17 is odd, even the 256 entries of a full 8-bit palette all differ, so a wrong index
        // shows up as a wrong colour.
        const auto level = std::uint8_t((17 * i) & 0xff);
        palette.push_back({ level, level, level });
    }
    return palette;
}

// The fields of a BMP file to build; pixel bytes are a recognisable pattern.
struct Bmp {
    // With the defaults alone, bytes() makes an uncompressed picture of one pixel: 14 + 40 bytes
    // of headers and one row of 4 bytes, 58 in all. Tests change single fields from there.
    quint32 infoSize = 40;
    qint32 width = 1;
    qint32 height = 1;
    quint16 bits = 24;
    quint32 compression = 0;
    // This is only what the header claims. The entries really written come from paletteEntries, so
    // the two can be made to disagree.
    quint32 colorsUsed = 0;
    quint16 planes = 1;
    // Palette entries written; -1: 2^bits for up to 8 bits, else none.
    int paletteEntries = -1;
    // Bytes of pixel data written; -1: stride times rows.
    qint64 dataBytes = -1;
    // -1: the true values.
    qint64 fileSizeField = -1;
    qint64 offsetField = -1;

    // Lays the file out as file header, info header, colour masks if bmpMaskBytes() asks for them,
    // palette, then pixels. Sizes are worked out first, because the header holds the offset and
    // the file size. Nothing is checked here, so impossible headers can be built as easily as good
    // ones.
    QByteArray bytes() const
    {
        BmpHeader header;
        header.infoSize = infoSize;
        header.width = width;
        header.height = height;
        header.planes = planes;
        header.bits = bits;
        header.compression = compression;
        header.colorsUsed = colorsUsed;

        // The 12-byte core header is followed by palette entries of 3 bytes; after the other
        // headers an entry takes 4.
        const bool core = infoSize == 12;
        const int entries = paletteEntries >= 0 ? paletteEntries : (bits <= 8 ? 1 << bits : 0);
        const int entrySize = core ? 3 : 4;
        // bmpMaskBytes() is given the header, so the fields above have to be filled in before this
        // line.
        const qint64 palette = 14 + infoSize + qint64(bmpMaskBytes(header));
        const qint64 offset = palette + qint64(entries) * entrySize;
        // Widening comes before the minus sign: -INT_MIN does not fit an int, but it does fit 64
        // bits.
        const qint64 rows = height < 0 ? -qint64(height) : qint64(height);
        // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 * 4 = 12
        // bytes, 9 of them used. A negative width gives a negative stride, so tests with one must
        // set dataBytes themselves.
        const qint64 stride = (qint64(width) * bits + 31) / 32 * 4;
        const qint64 data = dataBytes >= 0 ? dataBytes : stride * rows;
        const qint64 size = offset + data;
        header.fileSize = quint32(fileSizeField >= 0 ? fileSizeField : size);
        header.dataOffset = quint32(offsetField >= 0 ? offsetField : offset);
        header.imageSize = quint32(data);

        // Fields are written into room for the largest header, then the file is cut
        // to its size, so that headers cut short stay cut short.
        Bytes b(std::size_t(qMax<qint64>(size, 14 + 124 + 12)), 0);
        writeBmpHeaders(b, header);
        writePalette(b, std::size_t(palette), greys(entries), entrySize);
        b.resize(std::size_t(size));
        // The pattern depends on the position in the file. As 37 is odd, 256 consecutive bytes all
        // have different values, so reading from a slightly wrong offset gives different pixels.
        for (qint64 i = offset; i < size; ++i)
            b[std::size_t(i)] = std::uint8_t((i * 37) & 0xff);
        return toByteArray(b);
    }
};

// A 5 x 3 picture of 4 bits whose palette is the greys above: pixel (x, y) has index
// x + 3 * y; row 0 is the top.
QByteArray fourBitPicture()
{
    // The largest index is 4 + 3 * 2 = 10, within the 16 entries. A row is 20 bits, padded to 4
    // bytes, so the file is 14 + 40 + 64 + 12 = 130 bytes long.
    RgbImage image { 5, 3, {} };
    const std::vector<Rgb> palette = greys(16);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.pixels.push_back(palette[std::size_t(x + 3 * y)]);
    return toByteArray(encodeBmp4(image, palette));
}

// A 3 x 2 picture of 24 bits: pixel (x, y) is red 10x+1, green 20y+2, blue 30.
QByteArray twentyFourBitPicture()
{
    // The three channels never share a value within a pixel, so swapped channels are noticed. A
    // row is 9 bytes and 3 of padding, which makes the file 54 + 24 = 78 bytes long; the offsets
    // and cuts in the tests below rely on that.
    RgbImage image { 3, 2, {} };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.pixels.push_back({ std::uint8_t(10 * x + 1), std::uint8_t(20 * y + 2), 30 });
    return toByteArray(encodeBmp24(image));
}

// An 8-bit RLE picture of 4 x 2: two runs per row, end of line, end of picture.
QByteArray rle8Picture()
{
    Bmp bmp;
    bmp.width = 4;
    bmp.height = 2;
    bmp.bits = 8;
    bmp.compression = 1;
    bmp.colorsUsed = 16;
    bmp.paletteEntries = 16;
    // Rows come bottom first: the lower row has indices 3 3 5 5, the upper one 1 1 15 15.
    const QByteArray runs = QByteArray::fromHex("0203020500000201020f00000001");
    bmp.dataBytes = runs.size();
    QByteArray b = bmp.bytes();
    // bytes() has filled the pixel area with its pattern, which is no valid run data. The runs
    // replace it at 118, just after the headers and 16 palette entries of 4 bytes; dataBytes was
    // set to their length, so the file keeps its size.
    b.replace(14 + 40 + 64, runs.size(), runs);
    return b;
}

// Returns a copy with one 32-bit header field replaced; the source stays as it was. The offsets
// used below are 2 (file size), 10 (start of the pixels), 22 (height), 30 (compression), 34 (image
// size) and 46 (colour count).
QByteArray withU32(const QByteArray& b, qsizetype at, quint32 v)
{
    Bytes bytes(b.begin(), b.end());
    putU32(bytes, std::size_t(at), v);
    return toByteArray(bytes);
}

QByteArray randomBytes(qsizetype n)
{
    // The seed is fixed, so every run tests the same bytes and a failure can be repeated.
    QRandomGenerator generator(20240517);
    QByteArray b(n, '\0');
    for (char& c : b)
        c = char(generator.bounded(256));
    return b;
}

}

// Builds bitmaps in memory, good and broken, and checks what the loader and the samplers make of
// them. Each slot with a partner named _data runs once for every row that the partner adds. Tests
// that need a file put it in the one temporary directory through write(); the rows of a test reuse
// the same file name.
class TestBmpCheck : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void plausibleFilesLoad_data();
    void plausibleFilesLoad();
    void implausibleFilesFail_data();
    void implausibleFilesFail();
    void compressedBitmapsHaveNoUnsetPixels_data();
    void compressedBitmapsHaveNoUnsetPixels();
    void pixelsOfFourBits();
    void pixelsOfTwentyFourBits();
    void missingFileFails();
    void directoryFails();
    void namedPipeFailsWithoutBlocking();
    void onlyTheBmpReaderIsUsed();
    void bytesReadAlready();
    void sampleIsTheWholePictureAtItsPixels_data();
    void sampleIsTheWholePictureAtItsPixels();
    void sampleOfBytesThatDoNotFitFails();
    void oversizedHeadersGiveTheirSize();
    void compressedSampleIsTheWholePictureAtItsPixels_data();
    void compressedSampleIsTheWholePictureAtItsPixels();

private:
    QString write(const QString& name, const QByteArray& bytes);
    // The directory and all files in it are removed when the test object is destroyed.
    QTemporaryDir m_dir;
};

// QTest runs this before the tests, and skips them all if it fails, so write() can count on the
// directory.
void TestBmpCheck::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// Returns the full path of the file written. QVERIFY cannot be used here, since it returns without
// a value on failure, so a failed write ends the program. The old content is dropped first: a
// short row must not keep the tail of a longer one before it. The file is closed on return, before
// the caller loads it.
QString TestBmpCheck::write(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestBmpCheck::plausibleFilesLoad_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");

    QTest::newRow("4 bits") << fourBitPicture() << QSize(5, 3);
    // A count of zero stands for the full palette of the depth, here 2^4 = 16 entries.
    QTest::newRow("4 bits, colour count zero") << withU32(fourBitPicture(), 46, 0) << QSize(5, 3);
    QTest::newRow("24 bits") << twentyFourBitPicture() << QSize(3, 2);
    Bmp bmp;
    // The 9 pixels take two bytes, padded to 4. With two palette entries of 3 bytes the pixels
    // start at 14 + 12 + 6 = 32.
    bmp.infoSize = 12;
    bmp.width = 9;
    bmp.height = 4;
    bmp.bits = 1;
    QTest::newRow("core header, 1 bit") << bmp.bytes() << QSize(9, 4);
    bmp = Bmp();
    bmp.width = 6;
    bmp.height = 2;
    bmp.bits = 8;
    QTest::newRow("8 bits") << bmp.bytes() << QSize(6, 2);
    // The pixel pattern now holds indices beyond the palette: the byte at 119 is 119 * 37 & 0xff =
    // 51, with 16 entries written. The file is still expected to load.
    bmp.colorsUsed = 16;
    bmp.paletteEntries = 16;
    QTest::newRow("8 bits, 16 colours used") << bmp.bytes() << QSize(6, 2);
    bmp = Bmp();
    bmp.width = 7;
    bmp.height = 3;
    bmp.bits = 16;
    QTest::newRow("16 bits") << bmp.bytes() << QSize(7, 3);
    bmp.compression = 3;
    QTest::newRow("16 bits, bit fields") << bmp.bytes() << QSize(7, 3);
    bmp = Bmp();
    bmp.infoSize = 108;
    bmp.width = 4;
    // A negative height only says that the top row is stored first; the size expected is 4 x 5.
    bmp.height = -5;
    bmp.bits = 32;
    bmp.compression = 3;
    QTest::newRow("V4, 32 bits, top-down") << bmp.bytes() << QSize(4, 5);
    bmp.infoSize = 124;
    QTest::newRow("V5, 32 bits, top-down") << bmp.bytes() << QSize(4, 5);
    bmp = Bmp();
    // The limit itself is still allowed. The rows "too wide" and "too tall, top-down" below go one
    // past it.
    bmp.width = MaxBitmapSide;
    bmp.height = 1;
    QTest::newRow("widest") << bmp.bytes() << QSize(MaxBitmapSide, 1);
    bmp.width = 1;
    bmp.height = -MaxBitmapSide;
    QTest::newRow("tallest, top-down") << bmp.bytes() << QSize(1, MaxBitmapSide);
    // Zero in the size field is accepted, while a size larger than the file is refused further
    // down.
    QTest::newRow("file size field zero") << withU32(twentyFourBitPicture(), 2, 0) << QSize(3, 2);
    QTest::newRow("RLE8") << rle8Picture() << QSize(4, 2);
    // The size field still says 78 while the file has 178 bytes; more bytes than announced do no
    // harm.
    QByteArray trailing = twentyFourBitPicture();
    trailing.append(100, 'x');
    QTest::newRow("bytes after the pixels") << trailing << QSize(3, 2);
}

void TestBmpCheck::plausibleFilesLoad()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    // The header check sees only the head of the file, and the real length as a separate number.
    // first() must not be asked for more bytes than there are, hence the minimum for short files.
    QVERIFY(isPlausibleBmpHeader(
        QByteArrayView(bytes).first(qMin<qsizetype>(bytes.size(), BmpHeaderBytes)), bytes.size()));
    const QString path = write(QStringLiteral("ok.bmp"), bytes);
    const std::optional<QImage> image = loadSkinBitmap(path);
    QVERIFY(image.has_value());
    QCOMPARE(image->size(), size);
}

// The test sees only that loading failed, not which check refused the file. A new row should
// therefore be right in everything but the fault it is named for, or it may pass for another
// reason.
void TestBmpCheck::implausibleFilesFail_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("random bytes") << randomBytes(3000);
    QByteArray randomAfterSignature = randomBytes(3000);
    // With the signature in place, the refusal has to come from the fields after it.
    randomAfterSignature[0] = 'B';
    randomAfterSignature[1] = 'M';
    QTest::newRow("random bytes after BM") << randomAfterSignature;
    QTest::newRow("signature only") << QByteArray("BM");
    QTest::newRow("file header only") << twentyFourBitPicture().left(14);
    // Leaves 26 of the 40 bytes of the info header.
    QTest::newRow("cut in the info header") << twentyFourBitPicture().left(40);
    // The byte cut off is mere padding of the last row, yet the file has to be refused: rows count
    // with their full 12 bytes.
    QTest::newRow("truncated pixels") << twentyFourBitPicture().chopped(1);
    QTest::newRow("truncated 4 bits") << fourBitPicture().chopped(3);
    const QByteArray cut = twentyFourBitPicture().chopped(1);
    // The size field now matches the 77 bytes there are, so only counting the pixels finds the
    // fault: 23 bytes are left where 24 are needed.
    QTest::newRow("truncated, size field agrees") << withU32(cut, 2, quint32(cut.size()));
    QTest::newRow("no pixels at all") << twentyFourBitPicture().left(54);
    QTest::newRow("wrong signature") << twentyFourBitPicture().replace(0, 2, "MB");

    Bmp bmp;
    bmp.width = 60000;
    bmp.height = 60000;
    // Without this, bytes() would build all the pixels: 60000 rows of 180000 bytes, 10.8 GB.
    bmp.dataBytes = 16;
    QTest::newRow("60000 x 60000") << bmp.bytes();
    bmp.width = 5000;
    bmp.height = 5000;
    QTest::newRow("5000 x 5000, few bytes") << bmp.bytes();
    // These sides need 3,000,000 bytes of pixels, and the file has 16.
    bmp.width = 1000;
    bmp.height = 1000;
    QTest::newRow("1000 x 1000, few bytes") << bmp.bytes();

    bmp = Bmp();
    bmp.width = MaxBitmapSide + 1;
    QTest::newRow("too wide") << bmp.bytes();
    bmp = Bmp();
    bmp.height = -(MaxBitmapSide + 1);
    QTest::newRow("too tall, top-down") << bmp.bytes();
    bmp = Bmp();
    bmp.width = 0;
    // The stride of a zero width is 0, so a few bytes are written by hand; the pixel area is then
    // not empty as well.
    bmp.dataBytes = 4;
    QTest::newRow("zero width") << bmp.bytes();
    bmp = Bmp();
    bmp.height = 0;
    bmp.dataBytes = 4;
    QTest::newRow("zero height") << bmp.bytes();
    bmp = Bmp();
    bmp.width = -4;
    // The computed stride would be -8, which would cut the file inside its headers.
    bmp.dataBytes = 12;
    QTest::newRow("negative width") << bmp.bytes();
    bmp = Bmp();
    // INT_MIN has no positive counterpart in an int, so a reader cannot simply negate it to get
    // the number of rows.
    bmp.height = INT_MIN;
    bmp.dataBytes = 4;
    QTest::newRow("INT_MIN height") << bmp.bytes();
    bmp = Bmp();
    bmp.width = INT_MIN;
    bmp.dataBytes = 4;
    QTest::newRow("INT_MIN width") << bmp.bytes();
    bmp = Bmp();
    // A stride of 6442450944 bytes times INT_MAX rows is about 1.4e19, more than a signed 64-bit
    // number holds. bytes() does not do that multiplication, because dataBytes is set.
    bmp.width = INT_MAX;
    bmp.height = INT_MAX;
    bmp.dataBytes = 4;
    QTest::newRow("INT_MAX sides") << bmp.bytes();
    bmp = Bmp();
    bmp.infoSize = 12;
    // The sides of a core header are 16 bits wide, so this is the largest picture it can describe.
    bmp.width = 65535;
    bmp.height = 65535;
    bmp.dataBytes = 4;
    QTest::newRow("core header, 65535 x 65535") << bmp.bytes();

    bmp = Bmp();
    bmp.bits = 3;
    bmp.dataBytes = 4;
    QTest::newRow("3 bits") << bmp.bytes();
    bmp.bits = 0;
    QTest::newRow("0 bits") << bmp.bytes();
    bmp.bits = 64;
    QTest::newRow("64 bits") << bmp.bytes();
    bmp = Bmp();
    bmp.planes = 2;
    QTest::newRow("two planes") << bmp.bytes();
    bmp = Bmp();
    bmp.infoSize = 64;
    QTest::newRow("info header of 64 bytes") << bmp.bytes();
    bmp.infoSize = 0;
    QTest::newRow("info header of 0 bytes") << bmp.bytes();
    bmp = Bmp();
    bmp.compression = 4;
    QTest::newRow("JPEG inside") << bmp.bytes();
    bmp.compression = 5;
    QTest::newRow("PNG inside") << bmp.bytes();
    bmp.compression = 1;
    QTest::newRow("RLE8 with 24 bits") << bmp.bytes();
    bmp.compression = 3;
    QTest::newRow("bit fields with 24 bits") << bmp.bytes();
    // The value at 22 is the height, so -2 asks for rows from the top down, which run-length data
    // does not allow.
    QTest::newRow("RLE8, top-down") << withU32(rle8Picture(), 22, quint32(-2));
    QByteArray rleNoData = rle8Picture();
    // Cuts at 118, where the runs begin, so headers and palette are complete.
    rleNoData.truncate(14 + 40 + 64);
    QTest::newRow("RLE8 without data") << rleNoData;

    bmp = Bmp();
    bmp.bits = 4;
    // Four bits can address 16 entries. All 17 are really written, so the palette is not cut
    // short; only the count is wrong.
    bmp.colorsUsed = 17;
    bmp.paletteEntries = 17;
    QTest::newRow("palette larger than 2^bits") << bmp.bytes();
    bmp = Bmp();
    bmp.bits = 8;
    // Four bytes for each of these entries is 0x3fffffffc, which in 32 bits would wrap to
    // 0xfffffffc. The file itself holds the usual 256 entries.
    bmp.colorsUsed = 0xffffffff;
    QTest::newRow("huge colour count") << bmp.bytes();

    QTest::newRow("file size field too large") << withU32(twentyFourBitPicture(), 2, 1000);
    QTest::newRow("offset past the end") << withU32(twentyFourBitPicture(), 10, 1000);
    // Read as a signed 32-bit number this offset would be -1, which lies before the end of the
    // file.
    QTest::newRow("offset far past the end") << withU32(twentyFourBitPicture(), 10, 0xffffffff);
    QTest::newRow("offset inside the headers") << withU32(twentyFourBitPicture(), 10, 20);
    // This is 86, in the middle of the palette: 8 of the 16 entries lie before it.
    QTest::newRow("offset inside the palette") << withU32(fourBitPicture(), 10, 14 + 40 + 32);
    // From 56 on there are 78 - 56 = 22 bytes, and the rows need 24.
    QTest::newRow("offset leaves too few pixels") << withU32(twentyFourBitPicture(), 10, 56);
}

void TestBmpCheck::implausibleFilesFail()
{
    QFETCH(QByteArray, bytes);
    const QString path = write(QStringLiteral("bad.bmp"), bytes);
    QVERIFY(!loadSkinBitmap(path).has_value());
}

void TestBmpCheck::compressedBitmapsHaveNoUnsetPixels_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // 8 x 8 of 8 bits, two colours (black, white), RLE8: one run of 3 pixels, then the file ends.
    const QByteArray truncated
        = QByteArray::fromHex("424d40000000000000003e000000280000000800000008000000010008000100"
                              "0000020000000000000000000000020000000000000000000000ffffff000301");
    QTest::newRow("RLE8, truncated") << truncated;
    // The same run, then the end-of-bitmap marker: a valid file whose runs reach 3 pixels only.
    const QByteArray endedEarly
        = withU32(withU32(truncated + QByteArray::fromHex("0001"), 2, quint32(truncated.size() + 2)), 34, 4);
    // The two header fields are brought in line with the marker: the file size at 2 grows by two
    // bytes, and the image size at 34 becomes 4, for the run and the marker.
    QTest::newRow("RLE8, ended early") << endedEarly;
    // 8 x 8 of 4 bits, RLE4: a run of 3 pixels of the second colour, end of bitmap.
    QByteArray rle4 = withU32(endedEarly, 30, 2);
    // The byte at 28 is the low half of the 16-bit depth; the 2 put at 30 above selects RLE4.
    rle4[28] = char(4);
    // An RLE4 run alternates between the two halves of its byte. With 0x01 every other pixel would
    // be black; 0x11 makes all three the second colour.
    rle4[63] = char(0x11);
    QTest::newRow("RLE4, ended early") << rle4;
}

// Pixels that the runs of a compressed file do not reach must not come back as whatever
// the memory held.
void TestBmpCheck::compressedBitmapsHaveNoUnsetPixels()
{
    QFETCH(QByteArray, bytes);
    const std::optional<QImage> image = loadSkinBitmap(write(QStringLiteral("compressed.bmp"), bytes));
    QVERIFY(image.has_value());
    QCOMPARE(image->size(), QSize(8, 8));
    // The run is the bottom row's first 3 pixels, in white; every other pixel is the
    // table's first colour, black.
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Rows are stored bottom-up, so the first run lands in row 7 of the image.
            const QRgb expected = (y == 7 && x < 3) ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
            QVERIFY2(image->pixel(x, y) == expected,
                qPrintable(QStringLiteral("%1,%2: %3").arg(x).arg(y).arg(image->pixel(x, y), 8, 16)));
        }
    }
}

void TestBmpCheck::pixelsOfFourBits()
{
    const std::optional<QImage> image = loadSkinBitmap(write(QStringLiteral("four.bmp"), fourBitPicture()));
    QVERIFY(image.has_value());
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            // This is the formula of greys() applied to the index of fourBitPicture(). It reaches
            // 17 * 10 = 170, so nothing wraps, and flipped rows or swapped half-bytes would be
            // noticed.
            const int level = 17 * (x + 3 * y);
            QCOMPARE(image->pixel(x, y), qRgb(level, level, level));
        }
    }
}

void TestBmpCheck::pixelsOfTwentyFourBits()
{
    const std::optional<QImage> image
        = loadSkinBitmap(write(QStringLiteral("twentyfour.bmp"), twentyFourBitPicture()));
    QVERIFY(image.has_value());
    for (int y = 0; y < 2; ++y) {
        // The values are those set in twentyFourBitPicture(), so (2, 1) has to be 21, 22, 30.
        for (int x = 0; x < 3; ++x)
            QCOMPARE(image->pixel(x, y), qRgb(10 * x + 1, 20 * y + 2, 30));
    }
}

void TestBmpCheck::missingFileFails()
{
    const QString path = m_dir.filePath(QStringLiteral("absent.bmp"));
    QVERIFY(!loadSkinBitmap(path).has_value());
    QVERIFY(!loadSkinBitmap(QString()).has_value());
}

void TestBmpCheck::directoryFails()
{
    const QString path = m_dir.filePath(QStringLiteral("folder.bmp"));
    // The directory has the name of a bitmap, so its ending cannot be what gets it refused.
    QVERIFY(QDir().mkpath(path));
    QVERIFY(!loadSkinBitmap(path).has_value());
}

// Opening a pipe for reading would wait for a writer for ever.
void TestBmpCheck::namedPipeFailsWithoutBlocking()
{
    const QString path = m_dir.filePath(QStringLiteral("pipe.bmp"));
    // mkfifo() takes the path in the encoding of the file system and returns 0 once the pipe
    // exists.
    QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QVERIFY(!loadSkinBitmap(path).has_value());
}

void TestBmpCheck::onlyTheBmpReaderIsUsed()
{
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(picture.save(&buffer, "PNG"));
    QVERIFY(!loadSkinBitmap(write(QStringLiteral("png.bmp"), png)).has_value());

    const std::optional<QImage> bmpNamedPng
        = loadSkinBitmap(write(QStringLiteral("bmp.png"), twentyFourBitPicture()));
    QVERIFY(bmpNamedPng.has_value());
    QCOMPARE(bmpNamedPng->size(), QSize(3, 2));
}

// A file read by another process comes as its first bytes and its size: it loads as the
// file does, and one cut short by the read (or grown since) fails as a truncated file.
void TestBmpCheck::bytesReadAlready()
{
    const QByteArray file = twentyFourBitPicture();
    const std::optional<QImage> fromFile = loadSkinBitmap(write(QStringLiteral("read.bmp"), file));
    QVERIFY(fromFile.has_value());
    const std::optional<QImage> fromBytes = skinBitmapFromBytes(file, file.size());
    QVERIFY(fromBytes.has_value());
    QCOMPARE(*fromBytes, *fromFile);
    // The size passed stays 78 while only 77 bytes arrive; the difference alone has to make it
    // fail.
    QVERIFY(!skinBitmapFromBytes(file.chopped(1), file.size()).has_value());
    QVERIFY(!skinBitmapFromBytes(file.left(20), file.size()).has_value());
    QVERIFY(!skinBitmapFromBytes(QByteArray(), 0).has_value());
}

namespace {

// The bytes of the rows of a file that bmpSample takes: each row's range for the columns.
QByteArray rowBytesOf(
    const QByteArray& file, const BmpLayout& layout, const QList<int>& columns, const QList<int>& rows)
{
    // The list must not be empty, as the iterator is read at once. Columns may come in any order
    // or repeat: only the smallest and the largest matter for the range.
    const int first = *std::min_element(columns.cbegin(), columns.cend());
    const int last = *std::max_element(columns.cbegin(), columns.cend());
    QByteArray bytes;
    for (const int row : rows) {
        // One range is appended for each entry of rows, in that order, and a row listed twice is
        // appended twice. bmpSample() is given the same lists and takes the bytes laid out this
        // way.
        const FileRange range = layout.rowRange(row, first, last);
        bytes += file.mid(range.offset, range.length);
    }
    return bytes;
}

}

void TestBmpCheck::sampleIsTheWholePictureAtItsPixels_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<QList<int>>("rows");
    // Columns and rows as a scaled picture picks them (some twice, the last one included)
    // and as a cut one does (a span inside the picture).
    const QList<int> picked { 0, 3, 3, 8, 9, 20, 36 };
    const QList<int> pickedRows { 0, 0, 4, 7, 10 };
    // At 1 bit and at 4 bits, column 5 lies inside a byte, so the sampler has to start part of the
    // way into the first byte of a range.
    const QList<int> cutColumns { 5, 6, 7, 8, 9, 10, 11, 12, 13 };
    const QList<int> cutRows { 2, 3, 4 };
    const struct {
        const char* name;
        quint32 infoSize;
        quint16 bits;
        quint32 compression;
        bool topDown;
    } kinds[] = { { "1 bit", 40, 1, 0, false }, { "4 bits", 40, 4, 0, false }, { "8 bits", 40, 8, 0, false },
        { "16 bits", 40, 16, 0, false }, { "16 bits, bit fields", 40, 16, 3, false },
        { "24 bits", 40, 24, 0, false }, { "32 bits", 40, 32, 0, false },
        { "32 bits, bit fields in a V5 header", 124, 32, 3, false }, { "24 bits, top-down", 40, 24, 0, true },
        { "4 bits, top-down", 40, 4, 0, true }, { "8 bits, core header", 12, 8, 0, false },
        { "24 bits, V4 header", 108, 24, 0, false } };
    for (const auto& kind : kinds) {
        Bmp bmp;
        bmp.infoSize = kind.infoSize;
        // At 37 pixels a row of 1 or 4 bits ends inside a byte, and the padding differs between
        // depths: 5 bytes are used of 8 at 1 bit, 19 of 20 at 4 bits.
        bmp.width = 37;
        // Row numbers count from the top for both signs, so the same rows are asked for either
        // way.
        bmp.height = kind.topDown ? -11 : 11;
        bmp.bits = kind.bits;
        bmp.compression = kind.compression;
        QTest::addRow("%s, picked", kind.name) << bmp.bytes() << picked << pickedRows;
        QTest::addRow("%s, cut", kind.name) << bmp.bytes() << cutColumns << cutRows;
    }
}

void TestBmpCheck::sampleIsTheWholePictureAtItsPixels()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<int>, columns);
    QFETCH(QList<int>, rows);
    const std::optional<QImage> whole = skinBitmapFromBytes(file, file.size());
    QVERIFY(whole.has_value());
    // Only the head of the file is passed, with the full length beside it: the layout has to be
    // known before any pixels are read.
    const std::optional<BmpLayout> layout = bmpLayout(file.left(BmpHeadBytes), file.size());
    QVERIFY(layout.has_value());
    QCOMPARE(layout->size, whole->size());
    const QByteArray rowBytes = rowBytesOf(file, *layout, columns, rows);
    // Only the rows' parts of the columns' span are read.
    QVERIFY(rowBytes.size() < file.size() - layout->pixelOffset);
    const std::optional<QImage> sample = bmpSample(file.left(BmpHeadBytes), *layout, columns, rows, rowBytes);
    QVERIFY(sample.has_value());
    // Repeated columns and rows count each time, so the picked lists give a sample of 7 x 5.
    QCOMPARE(sample->size(), QSize(int(columns.size()), int(rows.size())));
    for (qsizetype r = 0; r < rows.size(); ++r)
        for (qsizetype c = 0; c < columns.size(); ++c)
            QVERIFY2(sample->pixel(int(c), int(r)) == whole->pixel(columns.at(c), rows.at(r)),
                qPrintable(QStringLiteral("at %1, %2").arg(c).arg(r)));
}

void TestBmpCheck::sampleOfBytesThatDoNotFitFails()
{
    Bmp bmp;
    bmp.width = 20;
    bmp.height = 10;
    const QByteArray file = bmp.bytes();
    const std::optional<BmpLayout> layout = bmpLayout(file, file.size());
    QVERIFY(layout.has_value());
    // These are the first and last column of 20 and row of 10; the calls below with 20 and 10 go
    // one past them.
    const QList<int> columns { 0, 19 };
    const QList<int> rows { 0, 9 };
    const QByteArray rowBytes = rowBytesOf(file, *layout, columns, rows);
    QVERIFY(bmpSample(file, *layout, columns, rows, rowBytes).has_value());
    // The row bytes have to fit exactly: one too few fails, and so does one too many.
    QVERIFY(!bmpSample(file, *layout, columns, rows, rowBytes.chopped(1)).has_value());
    QVERIFY(!bmpSample(file, *layout, columns, rows, rowBytes + 'x').has_value());
    QVERIFY(!bmpSample(file, *layout, { 0, 20 }, rows, rowBytes).has_value());
    QVERIFY(!bmpSample(file, *layout, columns, { 0, 10 }, rowBytes).has_value());
    QVERIFY(!bmpSample(file.left(20), *layout, columns, rows, rowBytes).has_value());
}

void TestBmpCheck::compressedSampleIsTheWholePictureAtItsPixels_data()
{
    QTest::addColumn<QByteArray>("file");
    // 9 x 6, rows bottom-up: runs, pixels as they are (padded to a word), moves (delta, one
    // after pixels as they are), ends of lines, a row its runs leave short, and the end of
    // the picture before the top row is full.
    auto picture = [](int bits, const char* runsHex) {
        Bmp bmp;
        bmp.width = 9;
        bmp.height = 6;
        bmp.bits = quint16(bits);
        bmp.compression = bits == 8 ? 1 : 2;
        // With 16 entries for both depths, the runs start at 118 in either file.
        bmp.colorsUsed = 16;
        bmp.paletteEntries = 16;
        const QByteArray runs = QByteArray::fromHex(runsHex);
        bmp.dataBytes = runs.size();
        QByteArray b = bmp.bytes();
        b.replace(14 + 40 + 64, runs.size(), runs);
        return b;
    };
    // Three pixels as they are take three bytes, so the fourth, a zero, is padding and not the
    // start of a record.
    QTest::newRow("RLE8") << picture(8,
        "0305"
        "0003010203"
        "00"
        "0307"
        "0000"
        "0204"
        "00020301"
        "0409"
        "0000"
        "090a"
        "0000"
        "0005010203040500"
        "00020001"
        "020b"
        "0001");
    // Here a byte holds two such pixels: five take three bytes and need one of padding, while the
    // three in a later row take two bytes and need none.
    QTest::newRow("RLE4") << picture(4,
        "0312"
        "0005123450"
        "00"
        "0167"
        "0000"
        "0245"
        "00020301"
        "0489"
        "0000"
        "09ab"
        "0000"
        "0003cde0"
        "00020001"
        "02f1"
        "0001");
}

void TestBmpCheck::compressedSampleIsTheWholePictureAtItsPixels()
{
    QFETCH(QByteArray, file);
    const std::optional<QImage> whole = skinBitmapFromBytes(file, file.size());
    QVERIFY(whole.has_value());
    const std::optional<BmpLayout> layout = bmpLayout(file, file.size());
    QVERIFY(layout.has_value() && layout->compressed);
    for (const auto& [columns, rows] :
        { std::pair { QList<int> { 0, 1, 1, 4, 8 }, QList<int> { 0, 2, 2, 3, 5 } },
            std::pair { QList<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8 }, QList<int> { 0, 1, 2, 3, 4, 5 } } }) {
        // The whole file is passed, because compressed rows have no fixed length and their place
        // cannot be computed as for plain ones.
        const std::optional<QImage> sample = bmpRleSample(file, *layout, columns, rows);
        QVERIFY(sample.has_value());
        QCOMPARE(sample->size(), QSize(int(columns.size()), int(rows.size())));
        for (qsizetype r = 0; r < rows.size(); ++r)
            for (qsizetype c = 0; c < columns.size(); ++c)
                QVERIFY2(sample->pixel(int(c), int(r)) == whole->pixel(columns.at(c), rows.at(r)),
                    qPrintable(QStringLiteral("at %1, %2").arg(columns.at(c)).arg(rows.at(r))));
    }
    // Given in pieces, records cut between them: the same pixels.
    const QList<int> columns { 0, 2, 3, 8 };
    const QList<int> rows { 1, 3, 4, 5 };
    const QImage inOne = *bmpRleSample(file, *layout, columns, rows);
    // The odd lengths cut through the two-byte records, so the sampler has to keep a half-read
    // record from one piece to the next.
    for (const qsizetype piece : { 1, 3, 5 }) {
        BmpRleSampler sampler(*layout, columns, rows);
        const QByteArrayView data = QByteArrayView(file).sliced(layout->pixelOffset);
        for (qsizetype at = 0; at < data.size(); at += piece) {
            const bool last = at + piece >= data.size();
            // Feeding ends as soon as feed() returns false, even with data left; the sample taken
            // after that must still equal the one made in one go.
            if (!sampler.feed(data.sliced(at, std::min(piece, data.size() - at)), last))
                break;
        }
        QCOMPARE(sampler.sample(file), inOne);
    }
    // Columns end at 8 and rows at 5, so both calls ask for one past the last.
    QVERIFY(!bmpRleSample(file, *layout, { 9 }, { 0 }).has_value());
    QVERIFY(!bmpRleSample(file, *layout, { 0 }, { 6 }).has_value());
}

void TestBmpCheck::oversizedHeadersGiveTheirSize()
{
    Bmp bmp;
    bmp.width = MaxBitmapSide + 1;
    bmp.height = 2;
    // Only the head is passed, and the size is read from it even though such a file is refused for
    // loading.
    QCOMPARE(oversizedBmp(bmp.bytes().left(BmpHeadBytes)), QSize(MaxBitmapSide + 1, 2));
    bmp.width = 3;
    bmp.height = -(MaxBitmapSide + 5);
    // The height comes back positive, although the header stores it as negative for a top-down
    // picture.
    QCOMPARE(oversizedBmp(bmp.bytes().left(BmpHeadBytes)), QSize(3, MaxBitmapSide + 5));
    bmp.height = MaxBitmapSide;
    // A side of exactly the limit is not oversized, which agrees with the widest and tallest files
    // that load.
    QCOMPARE(oversizedBmp(bmp.bytes().left(BmpHeadBytes)), std::nullopt);
    QCOMPARE(oversizedBmp(QByteArray("PNG")), std::nullopt);
}

// Supplies main(), which runs the private slots of the class. The include after it brings in the
// code that moc makes for the Q_OBJECT class and has to follow the class definition.
QTEST_MAIN(TestBmpCheck)
#include "tst_bmpcheck.moc"

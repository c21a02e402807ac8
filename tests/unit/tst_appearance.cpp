// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "support/RecordingPlatform.h"
#include "support/TempConfig.h"

#include "app/Unit1.h"
#include "appearance/Appearance.h"
#include "platform/Application.h"
#include "platform/Errors.h"
#include "platform/image/BmpCheck.h"
#include "platform/text/Translations.h"
#include "platform/widgets/ImageControl.h"
#include "platform/widgets/LabelControl.h"
#include "settings/Settings.h"

#include <memory>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

// The look of the clock window: colour names for the three fields and the four skin
// bitmaps, read from the skin directory over the built-in pictures.
class TestAppearance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init before and cleanup after each test function, and again for each row of a
    // test with a _data function, so no test sees the store, skin directory or window of another.
    void init();
    void cleanup();

    void freshStoreGivesTheDefaultLook();
    void alphaIsNoTransparency_data();
    void alphaIsNoTransparency();
    void pictureWithAlphaCoversItsImage();
    void colourNamesAreFetchedBeforeEachConversion();
    void badBackgroundStopsAfterTheFirstTextColour();
    void firstMissingBitmapEndsTheLoads();
    void skinFolderThatDoesNotAnswer();
    void bitmapSizes();
    void bitmapChangedOnDiskShowsAtTheNextRun();
    void largePicturesKeepOnlyWhatShows();
    void largestPicturesAreReadOnlyWhereShown();
    void oversizedPictureIsReportedOnce();
    void skinReportsAreShownInTheLanguage();
    void compressedPicturesAreReadInPieces();
    void hostileFilesFailLikeMissingOnes_data();
    void hostileFilesFailLikeMissingOnes();
    void skinDirectoryIsReadFromTheStore();
    void defaultSkinBesideTheProgramOrInTheDataDirectory_data();
    void defaultSkinBesideTheProgramOrInTheDataDirectory();

private:
    // A plain bitmap of one colour, written as a BMP file.
    static void writeBitmap(const QString& path, QSize size, QColor color);
    // A 32-bit bitmap with a version 5 header and an alpha mask, every pixel of one colour and alpha.
    static QByteArray bitmapWithAlpha(QSize size, QColor color, int alpha);
    // Reads the picture the control keeps, not the file's. The default point lies one pixel in
    // from the top-left corner, so it needs a kept picture of at least 2 x 2.
    static QColor pixel(const ImageControl* image, QPoint at = { 1, 1 });
    void useSkinDirectory(const QString& dir);

    // The fixture is built in the order store, platform, skin directory, window, because the
    // window reads its settings and pictures while it is being constructed.
    std::unique_ptr<TempConfig> m_config;
    std::unique_ptr<ScopedRecordingPlatform> m_platform;
    std::unique_ptr<TForm1> m_form;
    std::unique_ptr<QTemporaryDir> m_skin;
};

void TestAppearance::init()
{
    m_config = std::make_unique<TempConfig>();
    m_platform = std::make_unique<ScopedRecordingPlatform>();
    (*m_platform)->now = QDateTime(QDate(2026, 12, 18), QTime(12, 0));
    // The skin directory starts empty and is not yet named in the store, so the window below gets
    // the default look. A test opts in through useSkinDirectory.
    m_skin = std::make_unique<QTemporaryDir>();
    QVERIFY(m_skin->isValid());
    m_form = std::make_unique<TForm1>();
    // Start-up must report nothing. Tests that later compare the whole error list rely on it being
    // empty here.
    QVERIFY((*m_platform)->errors.isEmpty());
}

void TestAppearance::cleanup()
{
    // The window goes first, while the platform and the store it was built on still exist.
    m_form.reset();
    m_skin.reset();
    m_platform.reset();
    m_config.reset();
}

void TestAppearance::writeBitmap(const QString& path, QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(color);
    // QVERIFY returns from this helper only. After a failed save the calling test runs on, already
    // marked as failed.
    QVERIFY(image.save(path, "BMP"));
}

QByteArray TestAppearance::bitmapWithAlpha(QSize size, QColor color, int alpha)
{
    // BMP fields are little-endian, so the low byte goes first whatever the byte order of the
    // host.
    auto u16 = [](QByteArray& b, quint16 v) { b.append(char(v & 0xff)).append(char(v >> 8)); };
    auto u32 = [&](QByteArray& b, quint32 v) {
        u16(b, quint16(v & 0xffff));
        u16(b, quint16(v >> 16));
    };
    // At four bytes a pixel every row is already a multiple of four, so no row padding is needed.
    // For 174 x 19 this is 13224 bytes, and with the 138 bytes of headers the file is 13362 bytes
    // long.
    const quint32 pixels = quint32(size.width() * size.height() * 4);
    const quint32 offset = 14 + 124;
    QByteArray b("BM");
    u32(b, offset + pixels);
    u32(b, 0);
    u32(b, offset);
    u32(b, 124);
    u32(b, quint32(size.width()));
    u32(b, quint32(size.height()));
    u16(b, 1);
    u16(b, 32);
    u32(b, 3); // bit fields
    u32(b, pixels);
    u32(b, 2835);
    u32(b, 2835);
    u32(b, 0);
    u32(b, 0);
    // The masks come in the order red, green, blue, alpha. The last one declares the top byte as
    // alpha; with a zero mask there the file would claim no alpha at all.
    for (quint32 mask : { 0x00ff0000u, 0x0000ff00u, 0x000000ffu, 0xff000000u })
        u32(b, mask);
    u32(b, 0x73524742); // sRGB
    // Fills the rest of the version 5 header with zeros. The array holds 74 bytes here, 60 of them
    // after the 14-byte file header, so 64 are added and the pixels start at byte 138, as the
    // offset field says.
    b.append(124 - (b.size() - 14), '\0');
    // Each pixel is packed to match the masks. Colour (200, 40, 90) with alpha 128 is 0x80c8285a,
    // stored as 5a 28 c8 80. Row order does not matter, as all pixels are equal.
    for (quint32 i = 0; i < pixels / 4; ++i)
        u32(b,
            quint32(alpha) << 24 | quint32(color.red()) << 16 | quint32(color.green()) << 8
                | quint32(color.blue()));
    return b;
}

QColor TestAppearance::pixel(const ImageControl* image, QPoint at)
{
    return image->picture().toImage().pixelColor(at);
}

void TestAppearance::useSkinDirectory(const QString& dir)
{
    // This only stores the setting. The pictures change at the next ApplyAppearance or when a new
    // window is created.
    SettingsTable::write(SettingsTable::SkinDir, dir);
}

void TestAppearance::freshStoreGivesTheDefaultLook()
{
    // A program directory of the test's own whose default skin differs from the built-in
    // pictures, so the pictures show whether the start-up load read it.
    QTemporaryDir program;
    QVERIFY(program.isValid());
    const QString skin = program.filePath(QStringLiteral("skins/default"));
    QVERIFY(QDir().mkpath(skin));
    writeBitmap(skin + QLatin1String("/header.bmp"), { 174, 19 }, Qt::red);
    // The hide picture is larger than its 15 x 16 box, so the checks below can tell the size of
    // the file from the size that is kept.
    writeBitmap(skin + QLatin1String("/Min.bmp"), { 17, 17 }, Qt::green);
    writeBitmap(skin + QLatin1String("/Close.bmp"), { 15, 16 }, Qt::yellow);
    writeBitmap(skin + QLatin1String("/Back.bmp"), { 174, 127 }, Qt::blue);
    (*m_platform)->programDir = program.path() + QLatin1Char('/');
    // The window from init was built before programDir was changed, so a new one is needed. The
    // reset comes first because make_unique would otherwise construct the new window while the old
    // one is still alive.
    m_form.reset();
    m_form = std::make_unique<TForm1>();

    for (LabelControl* field : { m_form->Start, m_form->Time, m_form->Prog }) {
        QCOMPARE(field->fontColor(), QColor(0, 255, 0));
        QCOMPARE(field->color(), QColor(0, 0, 0));
    }
    QCOMPARE(pixel(m_form->Image1), QColor(Qt::red));
    QCOMPARE(pixel(m_form->Image2), QColor(Qt::green));
    QCOMPARE(pixel(m_form->Image3), QColor(Qt::yellow));
    QCOMPARE(pixel(m_form->Image5), QColor(Qt::blue));
    QCOMPARE(m_form->Image1->size(), QSize(174, 19));
    // The background starts at row 16, so the header, 19 rows high, overlaps its first three rows.
    QCOMPARE(m_form->Image5->geometry(), QRect(0, 16, 174, 127));
    QCOMPARE(m_form->Image2->size(), QSize(15, 16));
    // pictureSize() is the size of the picture as it was given, while picture() is what the
    // control keeps after fitting it to its box.
    QCOMPARE(m_form->Image2->pictureSize(), QSize(17, 17));
    QCOMPARE(m_form->Image2->picture().size(), QSize(15, 16));
    QCOMPARE(m_form->Image3->picture().size(), QSize(15, 16));
    QVERIFY((*m_platform)->errors.isEmpty());
}

void TestAppearance::largePicturesKeepOnlyWhatShows()
{
    // Pictures far larger than their boxes, every pixel of its own colour.
    auto noisy = [](QSize size, quint32 seed) {
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                // A linear congruential step, wrapping modulo 2^32, which is well defined for
                // unsigned values. The upper 24 bits become the colour. The seed is a by-value
                // parameter, so the same seed gives the same picture on every run, and a shifted
                // or wrongly scaled part would differ from the expected one.
                seed = seed * 1664525u + 1013904223u;
                image.setPixel(x, y, 0xff000000u | (seed >> 8));
            }
        return image;
    };
    const QImage header = noisy({ 600, 300 }, 1);
    const QImage min = noisy({ 300, 200 }, 2);
    const QImage close = noisy({ 64, 64 }, 3);
    const QImage back = noisy({ 500, 400 }, 4);
    QVERIFY(header.save(m_skin->filePath("header.bmp"), "BMP"));
    QVERIFY(min.save(m_skin->filePath("Min.bmp"), "BMP"));
    QVERIFY(close.save(m_skin->filePath("Close.bmp"), "BMP"));
    QVERIFY(back.save(m_skin->filePath("Back.bmp"), "BMP"));
    useSkinDirectory(m_skin->path());
    ApplyAppearance(m_form->appearanceTargets(), QStringLiteral("Lime"), QStringLiteral("Black"));

    // What the box showed when it drew the whole picture at every paint.
    auto drawnWhole = [](const QImage& picture, QSize box) {
        QImage out(box, QImage::Format_RGB32);
        out.fill(Qt::black);
        QPainter painter(&out);
        // Scales the picture when the box has another size and copies it one to one when they are
        // equal, as for the header and the background.
        painter.drawPixmap(out.rect(), QPixmap::fromImage(picture));
        return out;
    };
    const struct {
        ImageControl* image;
        QImage picture;
        QSize box;
        // The window is 174 x 144. The header starts at its top-left corner, so 174 x 144 of its
        // 600 x 300 pixels can show. The background starts at row 16, which leaves 144 - 16 = 128
        // rows. The two buttons are stretched, so the whole box is kept.
        QSize kept; // the area inside the window, or the box
    } rows[] = { { m_form->Image1, header, header.size(), { 174, 144 } },
        { m_form->Image2, min, { 15, 16 }, { 15, 16 } }, { m_form->Image3, close, { 15, 16 }, { 15, 16 } },
        { m_form->Image5, back, back.size(), { 174, 128 } } };
    for (const auto& row : rows) {
        const QString name = row.image->objectName();
        QVERIFY2(row.image->size() == row.box, qPrintable(name));
        QVERIFY2(row.image->pictureSize() == row.picture.size(), qPrintable(name));
        QVERIFY2(row.image->picture().size() == row.kept, qPrintable(name));
        const QRect shown(QPoint(), row.kept);
        // grab() paints the control at its full size, also beyond the window's edge, where nothing
        // was kept. Both sides are therefore cut to the visible part, and converted to one format
        // so that the comparison is of colours alone.
        const QImage now = row.image->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(shown);
        QVERIFY2(now == drawnWhole(row.picture, row.box).copy(shown), qPrintable(name));
    }

    // Neither stretched nor sized to its picture: the top-left part the box shows.
    ImageControl plain;
    plain.resize(20, 10);
    plain.setPicture(close);
    QCOMPARE(plain.picture().size(), QSize(20, 10));
    QCOMPARE(plain.grab().toImage().convertToFormat(QImage::Format_RGB32), close.copy(0, 0, 20, 10));
}

namespace {

// The headers of a 24-bit bitmap of the size, its pixels left to the file's end.
QByteArray bitmapHeaders(QSize size)
{
    auto u16 = [](QByteArray& b, quint16 v) { b.append(char(v & 0xff)).append(char(v >> 8)); };
    auto u32 = [&](QByteArray& b, quint32 v) {
        u16(b, quint16(v & 0xffff));
        u16(b, quint16(v >> 16));
    };
    // Rows are padded to a multiple of four bytes. A width of 4097 takes 12291 bytes, padded to
    // 12292, so two rows make 24584 bytes.
    const quint32 pixels = quint32((size.width() * 3 + 3) / 4 * 4 * size.height());
    QByteArray b("BM");
    u32(b, 54 + pixels);
    u32(b, 0);
    // The pixels follow at once: 14 bytes of file header and 40 of information header, with no
    // colour table at 24 bits.
    u32(b, 54);
    u32(b, 40);
    u32(b, quint32(size.width()));
    u32(b, quint32(size.height()));
    u16(b, 1);
    u16(b, 24);
    // Compression 0 means plain pixels. The rest are the pixel bytes, the two resolutions, and
    // zero for both colour table counts.
    for (quint32 field : { 0u, pixels, 2835u, 2835u, 0u, 0u })
        u32(b, field);
    return b;
}

// A bitmap file of the size whose pixels are a hole of the file (black), written in no time.
void writeSparseBitmap(const QString& path, QSize size)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray headers = bitmapHeaders(size);
    QCOMPARE(file.write(headers), headers.size());
    // Extends the file to the length its headers promise. The added range reads as zeros, and the
    // length is computed in 64 bits. Without this the file would count as truncated, which fails
    // in another way than an oversized one.
    QVERIFY(file.resize(54 + qint64((size.width() * 3 + 3) / 4 * 4) * size.height()));
}

}

void TestAppearance::largestPicturesAreReadOnlyWhereShown()
{
    // MaxBitmapSide itself is still accepted; one pixel more is refused, as
    // oversizedPictureIsReportedOnce checks.
    const QSize largest(MaxBitmapSide, MaxBitmapSide);
    for (const char* name : { "header.bmp", "Min.bmp", "Close.bmp", "Back.bmp" })
        writeSparseBitmap(m_skin->filePath(QLatin1String(name)), largest);
    useSkinDirectory(m_skin->path());
    (*m_platform)->fileBytesRead = 0;
    // The read counter was just set to zero, so only this load counts. A row is 12288 bytes: 16
    // whole rows for each of two buttons make 393216. The header's 144 rows read whole would be
    // 1769472 and break the 1 MiB limit alone, so the limit also demands that only the visible 174
    // x 3 = 522 bytes of each such row are read.
    ApplyAppearance(m_form->appearanceTargets(), QStringLiteral("Lime"), QStringLiteral("Black"));
    for (ImageControl* image : { m_form->Image1, m_form->Image2, m_form->Image3, m_form->Image5 }) {
        QVERIFY2(image->pictureSize() == largest, qPrintable(image->objectName()));
        QVERIFY2(pixel(image) == QColor(Qt::black), qPrintable(image->objectName()));
    }
    QCOMPARE(m_form->Image1->picture().size(), QSize(174, 144));
    QCOMPARE(m_form->Image2->picture().size(), QSize(15, 16));
    QCOMPARE(m_form->Image5->picture().size(), QSize(174, 128));
    // The heads, the rows the header and the background show, and 16 whole rows of each
    // button: some 500 kB of the four files' 192 MB.
    QVERIFY2((*m_platform)->fileBytesRead < 1024 * 1024,
        qPrintable(QString::number((*m_platform)->fileBytesRead)));
    QVERIFY((*m_platform)->errors.isEmpty());
}

void TestAppearance::oversizedPictureIsReportedOnce()
{
    const QImage builtIn = m_form->Image1->picture().toImage();
    const QString header = m_skin->filePath("header.bmp");
    // One pixel over the limit in width only. The file is small and complete, so its size in
    // pixels is the sole reason to refuse it.
    writeSparseBitmap(header, { MaxBitmapSide + 1, 2 });
    // A valid second bitmap, so that an unchanged hide button proves the loads ended at the header
    // and not that there was nothing to load.
    writeBitmap(m_skin->filePath("Min.bmp"), { 15, 16 }, Qt::red);
    useSkinDirectory(m_skin->path());
    // Every close of the Options dialog loads the skin again.
    for (int i = 0; i < 2; ++i) {
        ApplyAppearance(m_form->appearanceTargets(), QStringLiteral("Lime"), QStringLiteral("Black"));
        // Reports arrive through the event loop. Delivering them inside the loop gives the second
        // pass the chance to report again, which it must not do.
        QCoreApplication::sendPostedEvents();
    }
    // Not shown, and the loads end there, as at any bitmap that cannot be loaded.
    QCOMPARE(m_form->Image1->picture().toImage(), builtIn);
    QVERIFY(pixel(m_form->Image2) != QColor(Qt::red));
    // Comparing the whole list checks the text and the count at once: two loads, one entry.
    QCOMPARE((*m_platform)->errors,
        QStringList { QStringLiteral(
            "The skin bitmap \"%1\" is 4097 x 2 pixels, more than 4096 on a side; it is not shown")
                          .arg(header) });
}

// The box speaks the user's language; standard error has the report in English.
void TestAppearance::skinReportsAreShownInTheLanguage()
{
    const QString header = m_skin->filePath("header.bmp");
    writeSparseBitmap(header, { MaxBitmapSide + 1, 2 });
    useSkinDirectory(m_skin->path());
    QCOMPARE(installTranslations({ "de" }), QStringLiteral("de"));
    ApplyAppearance(m_form->appearanceTargets(), QStringLiteral("Lime"), QStringLiteral("Black"));
    QCoreApplication::sendPostedEvents();
    // Translations are taken out after the report was delivered and before the comparisons. A
    // failed QCOMPARE returns at once and would otherwise leave German installed for the tests
    // that follow.
    installTranslations({});
    QCOMPARE((*m_platform)->errors,
        QStringList { QStringLiteral(
            "Das Skin-Bild „%1“ ist 4097 × 2 Pixel groß, mehr als 4096 je Seite; es wird nicht gezeigt")
                          .arg(header) });
    QCOMPARE((*m_platform)->errorLines,
        QStringList { QStringLiteral(
            "The skin bitmap \"%1\" is 4097 x 2 pixels, more than 4096 on a side; it is not shown")
                          .arg(header) });
}

void TestAppearance::compressedPicturesAreReadInPieces()
{
    // 2048 x 2048 of 8 bits, RLE8, all in pixels as they are (runs that compress nothing,
    // 4 MB each): pixel (x, y) has index (x + y) % 256, of the greys of the colour table.
    const int side = 2048;
    QByteArray runs;
    // A bitmap of positive height stores its bottom row first, so the rows are written from y =
    // 2047 down to 0.
    for (int y = side - 1; y >= 0; --y) {
        for (int x = 0; x < side; x += 128) {
            // A zero followed by a count of three or more introduces that many literal pixels.
            // Literal runs must fill an even number of bytes, and 128 does without a pad byte. A
            // row is 16 x 130 + 2 = 2082 bytes.
            runs.append(char(0)).append(char(128));
            for (int i = 0; i < 128; ++i)
                runs.append(char((x + i + y) % 256));
        }
        // 00 00 ends a row, and 00 01 after the loop ends the bitmap.
        runs.append(QByteArray::fromHex("0000"));
    }
    runs.append(QByteArray::fromHex("0001"));
    QByteArray file = bitmapHeaders({ side, side });
    // Turns the 24-bit headers into those of an RLE8 file: byte 28 holds the bits per pixel and
    // byte 30 the compression. The zero colour count now stands for the full 256 entries, which
    // are appended next at four bytes each.
    file[28] = char(8);
    file[30] = char(1);
    for (int i = 0; i < 256; ++i)
        file.append(char(i)).append(char(i)).append(char(i)).append(char(0));
    const quint32 offset = quint32(file.size());
    // Patches the pixel offset at byte 10 and the file size at byte 2, both little-endian, since
    // bitmapHeaders assumed no colour table. The offset is 54 + 1024 = 1078, stored as 36 04 00
    // 00.
    for (int i = 0; i < 4; ++i) {
        file[10 + i] = char((offset >> (8 * i)) & 0xff);
        file[2 + i] = char(((offset + runs.size()) >> (8 * i)) & 0xff);
    }
    file += runs;
    for (const char* name : { "header.bmp", "Min.bmp", "Close.bmp", "Back.bmp" }) {
        QFile out(m_skin->filePath(QLatin1String(name)));
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(file) == file.size());
    }
    useSkinDirectory(m_skin->path());
    (*m_platform)->largestFileRead = 0;
    // Every decoder call has to get along with small reads: the limit checked below is 256 KiB for
    // one read, against more than 4 MB in each file.
    ApplyAppearance(m_form->appearanceTargets(), QStringLiteral("Lime"), QStringLiteral("Black"));
    // The background shows its top-left pixels from (0, 16) of the window.
    QCOMPARE(m_form->Image5->pictureSize(), QSize(side, side));
    QCOMPARE(m_form->Image5->picture().size(), QSize(174, 128));
    // Points at the edges and inside of the kept area. The expected grey at (100, 50) is 150; with
    // the rows upside down it would be (100 + 1997) % 256 = 49, so a wrong row order is noticed.
    for (const QPoint at : { QPoint(0, 0), QPoint(173, 0), QPoint(5, 127), QPoint(100, 50) })
        QCOMPARE(pixel(m_form->Image5, at),
            QColor((at.x() + at.y()) % 256, (at.x() + at.y()) % 256, (at.x() + at.y()) % 256));
    // Never the whole file at once.
    QVERIFY2((*m_platform)->largestFileRead <= 256 * 1024,
        qPrintable(QString::number((*m_platform)->largestFileRead)));
    QVERIFY((*m_platform)->errors.isEmpty());
}

void TestAppearance::alphaIsNoTransparency_data()
{
    QTest::addColumn<int>("alpha");
    // Alpha 0 would make the header vanish if it were honoured, and 128 would mix it with what
    // lies behind.
    QTest::newRow("alpha 0") << 0;
    QTest::newRow("alpha 128") << 128;
}

void TestAppearance::alphaIsNoTransparency()
{
    // A 32-bit header with an alpha mask shows its own colour on every pixel.
    QFETCH(int, alpha);
    const QColor colour(200, 40, 90);
    QFile file(m_skin->filePath("header.bmp"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bitmapWithAlpha({ 174, 19 }, colour, alpha));
    // Closing flushes the bytes to disk before the load opens the same file.
    file.close();
    useSkinDirectory(m_skin->path());
    ApplyAppearance(m_form->appearanceTargets(), QStringLiteral("Lime"), QStringLiteral("Black"));
    QCOMPARE(m_form->Image1->size(), QSize(174, 19));
    // The whole window is grabbed, not the control, so that anything shining through from behind
    // would be in the shot. The hide button starts at column 140, hence the columns 0 to 139
    // below.
    const QImage shot = m_form->grab().toImage();
    // The header where the two buttons do not lie over it.
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 140; ++x)
            QCOMPARE(shot.pixelColor(x, y), colour);
}

void TestAppearance::pictureWithAlphaCoversItsImage()
{
    // A picture given as the layout gives the built-in ones, with an alpha channel.
    QWidget parent;
    parent.setFixedSize(20, 20);
    // Without this the parent would not paint its red background, and the test could not notice a
    // transparent picture.
    parent.setAutoFillBackground(true);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, Qt::red);
    parent.setPalette(palette);
    ImageControl image(&parent);
    image.setGeometry(0, 0, 20, 20);
    // The 10 x 10 picture is stretched over all of the 20 x 20 control, so every pixel checked
    // below is covered by the picture.
    image.setStretch(true);
    QPixmap transparent(10, 10);
    transparent.fill(QColor(0, 0, 255, 0));
    QVERIFY(transparent.hasAlphaChannel());
    image.setPicture(transparent);
    const QImage shot = parent.grab().toImage();
    // Nothing of the red window behind it shows through.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            QVERIFY2(
                shot.pixelColor(x, y) != QColor(Qt::red), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
}

void TestAppearance::colourNamesAreFetchedBeforeEachConversion()
{
    QStringList fetched;
    // This overload takes two functions in place of two names. Each call leaves a word in the
    // list, which shows how often and in which order the names are asked for.
    ApplyAppearance(
        m_form->appearanceTargets(),
        [&] {
            fetched << QStringLiteral("text");
            return QStringLiteral("Red");
        },
        [&] {
            fetched << QStringLiteral("back");
            return QStringLiteral("Navy");
        });
    // Both names are fetched anew for each of the three fields, text before background. Fetching
    // them once and reusing them would leave two entries instead of six.
    QCOMPARE(fetched, QStringList({ "text", "back", "text", "back", "text", "back" }));
    for (LabelControl* field : { m_form->Start, m_form->Time, m_form->Prog }) {
        QCOMPARE(field->fontColor(), QColor(255, 0, 0));
        QCOMPARE(field->color(), QColor(0, 0, 128));
    }
}

void TestAppearance::badBackgroundStopsAfterTheFirstTextColour()
{
    const QImage header = m_form->Image1->picture().toImage();
    // A valid red header, so that an unchanged picture at the end proves that the bitmaps are not
    // reached after a bad colour.
    writeBitmap(m_skin->filePath("header.bmp"), { 174, 19 }, Qt::red);
    useSkinDirectory(m_skin->path());
    try {
        // The trailing space makes the background name unknown. It is not trimmed, and the message
        // shows the name with the prefix cl put before it.
        ApplyAppearance(m_form->appearanceTargets(), QStringLiteral("Yellow"), QStringLiteral("Lime "));
        QFAIL("no error raised");
    } catch (const ConvertError& e) {
        QCOMPARE(e.message(), QStringLiteral("'clLime ' is not a valid integer value"));
    }
    // The first field already has its new text colour when the conversion of its background
    // throws. Nothing is rolled back, and the two other fields keep both default colours.
    QCOMPARE(m_form->Start->fontColor(), QColor(255, 255, 0));
    QCOMPARE(m_form->Start->color(), QColor(0, 0, 0));
    for (LabelControl* field : { m_form->Time, m_form->Prog }) {
        QCOMPARE(field->fontColor(), QColor(0, 255, 0));
        QCOMPARE(field->color(), QColor(0, 0, 0));
    }
    QCOMPARE(m_form->Image1->picture().toImage(), header);
}

void TestAppearance::firstMissingBitmapEndsTheLoads()
{
    const QImage close = m_form->Image3->picture().toImage();
    const QImage back = m_form->Image5->picture().toImage();
    writeBitmap(m_skin->filePath("header.bmp"), { 174, 19 }, Qt::red);
    // Min.bmp and Close.bmp are missing. The order is header, Min, Close, Back, so the loads end
    // at Min.bmp and this valid background is never shown.
    writeBitmap(m_skin->filePath("Back.bmp"), { 174, 127 }, Qt::blue);
    useSkinDirectory(m_skin->path());
    ApplyAppearance(m_form->appearanceTargets(), QStringLiteral("Lime"), QStringLiteral("Black"));
    QCOMPARE(pixel(m_form->Image1), QColor(Qt::red));
    QCOMPARE(m_form->Image3->picture().toImage(), close);
    QCOMPARE(m_form->Image5->picture().toImage(), back);
    // A missing bitmap is an ordinary case and gives no report, unlike an oversized one.
    QVERIFY((*m_platform)->errors.isEmpty());
}

void TestAppearance::skinFolderThatDoesNotAnswer()
{
    for (const char* name : { "header.bmp", "Min.bmp", "Close.bmp", "Back.bmp" })
        writeBitmap(m_skin->filePath(QLatin1String(name)), { 174, 127 }, Qt::red);
    useSkinDirectory(m_skin->path());
    // The first load turns the pictures red, so the load after the folder falls silent has to put
    // the built-in ones back. Merely leaving the current pictures alone would fail the comparison.
    ApplyAppearance(m_form->appearanceTargets(), QStringLiteral("Lime"), QStringLiteral("Black"));
    QCOMPARE(pixel(m_form->Image1), QColor(Qt::red));
    // The same folder on a share that stopped answering: the built-in pictures, one report,
    // given from the event loop.
    (*m_platform)->silentPaths = QStringList { m_skin->path() };
    ApplyAppearance(m_form->appearanceTargets(), QStringLiteral("Lime"), QStringLiteral("Black"));
    const std::pair<ImageControl*, const char*> builtIn[]
        = { { m_form->Image1, ":/images/header.bmp" }, { m_form->Image2, ":/images/Min.bmp" },
              { m_form->Image3, ":/images/Close.bmp" }, { m_form->Image5, ":/images/Back.bmp" } };
    for (const auto& [image, resource] : builtIn) {
        // Kept as the image keeps it: scaled into the box or cut to it.
        ImageControl expected;
        // The reference control takes over the box and the sizing rules before it gets its
        // picture, so both pictures have gone through the same fitting.
        expected.setAutoSize(image->autoSize());
        expected.setStretch(image->stretch());
        expected.resize(image->size());
        expected.setPicture(readOwnBitmap(QLatin1String(resource)));
        QCOMPARE(image->picture().toImage(), expected.picture().toImage());
    }
    // Nothing is reported during the load itself; the report waits in the event queue until the
    // next line delivers it. Four pictures are affected, yet one report comes.
    QVERIFY((*m_platform)->errors.isEmpty());
    QCoreApplication::sendPostedEvents();
    QCOMPARE((*m_platform)->errors.size(), 1);
    // The path is followed directly by the closing quote, so the report names the folder and not
    // one of the files in it.
    QVERIFY2((*m_platform)->errors.first().contains(m_skin->path() + "\" does not answer"),
        qPrintable((*m_platform)->errors.first()));
}

void TestAppearance::bitmapSizes()
{
    writeBitmap(m_skin->filePath("header.bmp"), { 200, 25 }, Qt::red);
    writeBitmap(m_skin->filePath("Min.bmp"), { 32, 32 }, Qt::green);
    writeBitmap(m_skin->filePath("Close.bmp"), { 15, 16 }, Qt::yellow);
    writeBitmap(m_skin->filePath("Back.bmp"), { 100, 60 }, Qt::blue);
    useSkinDirectory(m_skin->path());
    ApplyAppearance(m_form->appearanceTargets(), QStringLiteral("Lime"), QStringLiteral("Black"));
    // The header and the background take the size of their pictures, even past the window's edge,
    // while the two buttons keep their boxes and the window keeps its size.
    QCOMPARE(m_form->Image1->geometry(), QRect(0, 0, 200, 25));
    QCOMPARE(m_form->Image2->geometry(), QRect(140, 2, 15, 16));
    QCOMPARE(m_form->Image2->pictureSize(), QSize(32, 32));
    // Kept as shown: the hide picture scaled into its box, the header cut at the window's edge.
    QCOMPARE(m_form->Image2->picture().size(), QSize(15, 16));
    QCOMPARE(m_form->Image1->picture().size(), QSize(174, 25));
    QCOMPARE(m_form->Image3->geometry(), QRect(156, 2, 15, 16));
    QCOMPARE(m_form->Image5->geometry(), QRect(0, 16, 100, 60));
    QCOMPARE(m_form->size(), QSize(174, 144));

    // What a user sees: the stretched hide picture, the silver window beside a small background.
    const QImage shot = m_form->grab().toImage();
    // The points are chosen by the boxes. (147, 10) is in the hide button. (150, 100) is right of
    // and below the background, which ends at column 99 and row 75. (20, 70) is inside it. (173,
    // 20) is in the last window column, where the header reaches down to row 24.
    QCOMPARE(shot.pixelColor(147, 10), QColor(Qt::green));
    QCOMPARE(shot.pixelColor(150, 100), QColor(192, 192, 192));
    QCOMPARE(shot.pixelColor(20, 70), QColor(Qt::blue));
    QCOMPARE(shot.pixelColor(173, 20), QColor(Qt::red));
}

void TestAppearance::bitmapChangedOnDiskShowsAtTheNextRun()
{
    const QString path = m_skin->filePath("header.bmp");
    writeBitmap(path, { 174, 19 }, Qt::red);
    useSkinDirectory(m_skin->path());
    ApplyAppearance(m_form->appearanceTargets(), QStringLiteral("Lime"), QStringLiteral("Black"));
    QCOMPARE(pixel(m_form->Image1), QColor(Qt::red));
    // The second file has the same path and the same length as the first, so a picture remembered
    // by these would still be red at the next run.
    writeBitmap(path, { 174, 19 }, Qt::blue);
    ApplyAppearance(m_form->appearanceTargets(), QStringLiteral("Lime"), QStringLiteral("Black"));
    QCOMPARE(pixel(m_form->Image1), QColor(Qt::blue));
}

void TestAppearance::hostileFilesFailLikeMissingOnes_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QByteArray valid;
    {
        QImage image(174, 19, QImage::Format_RGB888);
        image.fill(Qt::red);
        QBuffer buffer(&valid);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
    }
    // Keeps 200 bytes, 54 of headers and 146 of pixels, and overwrites the width at byte 18 and
    // the height at byte 22. The headers stay well formed but promise far more than the file
    // holds: 5000 x 5000 needs 75000000 bytes of pixels.
    auto withSize = [&](qint32 width, qint32 height) {
        QByteArray b = valid.left(200);
        memcpy(b.data() + 18, &width, 4);
        memcpy(b.data() + 22, &height, 4);
        return b;
    };
    // The whole file is 54 + 19 x 524 = 10010 bytes. Half of it holds the headers and a little
    // over nine of the 19 rows, so a reader that shows what it has would show part of a red
    // header.
    QTest::newRow("truncated") << valid.left(valid.size() / 2);
    QTest::newRow("60000 x 60000") << withSize(60000, 60000);
    QTest::newRow("5000 x 5000, few bytes") << withSize(5000, 5000);
    QTest::newRow("random bytes") << QByteArrayLiteral("\x13\x99\xfe\x01garbage-not-a-bitmap-at-all\x7f");
    QTest::newRow("empty") << QByteArray();
    // The contents decide, not the name: an image in a format that Qt can read is refused all the
    // same when it is no BMP. The lambda is called on the spot and its result is the row's value.
    QTest::newRow("a PNG named .bmp") << [] {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage(174, 19, QImage::Format_RGB888).save(&buffer, "PNG");
        return png;
    }();
}

void TestAppearance::hostileFilesFailLikeMissingOnes()
{
    QFETCH(QByteArray, bytes);
    const QImage header = m_form->Image1->picture().toImage();
    const QImage min = m_form->Image2->picture().toImage();
    QFile file(m_skin->filePath("header.bmp"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // A valid bitmap after the bad one. It must stay unused, as the loads end at the first file
    // that fails.
    writeBitmap(m_skin->filePath("Min.bmp"), { 17, 17 }, Qt::red);
    useSkinDirectory(m_skin->path());
    ApplyAppearance(m_form->appearanceTargets(), QStringLiteral("Lime"), QStringLiteral("Black"));
    QCOMPARE(m_form->Image1->picture().toImage(), header);
    QCOMPARE(m_form->Image2->picture().toImage(), min);
    // No report, even for the sizes above MaxBitmapSide. Those files are too short for their
    // headers and count as unreadable, whereas the complete 4097 x 2 file of
    // oversizedPictureIsReportedOnce is reported.
    QVERIFY((*m_platform)->errors.isEmpty());
}

void TestAppearance::skinDirectoryIsReadFromTheStore()
{
    // Stored before start-up, the skin directory and colours apply as the window is created.
    writeBitmap(m_skin->filePath("header.bmp"), { 174, 19 }, Qt::red);
    // The old window is gone before the store is rewritten, so it cannot act on the new contents.
    // The new one is created afterwards and applies them without a call to ApplyAppearance here.
    m_form.reset();
    m_config->writeStore(QStringLiteral("[Options]\nskindir=\"%1\"\nTextColor=\"Aqua\"\nBackColor=\"Navy\"\n")
                             .arg(m_skin->path())
                             .toUtf8());
    m_form = std::make_unique<TForm1>();
    QCOMPARE(pixel(m_form->Image1), QColor(Qt::red));
    // Aqua is (0, 255, 255) and Navy is (0, 0, 128). The text is checked on one field and the
    // background on another.
    QCOMPARE(m_form->Start->fontColor(), QColor(0, 255, 255));
    QCOMPARE(m_form->Prog->color(), QColor(0, 0, 128));
    QVERIFY((*m_platform)->errors.isEmpty());
}

void TestAppearance::defaultSkinBesideTheProgramOrInTheDataDirectory_data()
{
    // What lies at <program directory>/skins/default, and where the default skin is then.
    QTest::addColumn<QString>("besideTheProgram");
    QTest::addColumn<QString>("expected");
    const QString beside = QStringLiteral("prefix/bin/skins/default");
    const QString installed = QStringLiteral("prefix/share/solvane/skins/default");
    QTest::newRow("build tree: a directory") << QStringLiteral("dir") << beside;
    QTest::newRow("installed: nothing") << QString() << installed;
    // The path exists but is a file, so a test for mere existence would choose it wrongly.
    QTest::newRow("a file is no skin") << QStringLiteral("file") << installed;
}

void TestAppearance::defaultSkinBesideTheProgramOrInTheDataDirectory()
{
    QFETCH(QString, besideTheProgram);
    QFETCH(QString, expected);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir prefix(root.filePath(QStringLiteral("prefix")));
    QVERIFY(QDir().mkpath(prefix.filePath(QStringLiteral("bin/skins"))));
    // The installed skin directory exists in every row. The first row therefore shows that the
    // directory beside the program is preferred, not just that it is found.
    QVERIFY(QDir().mkpath(prefix.filePath(QStringLiteral("share/solvane/skins/default"))));
    const QString beside = prefix.filePath(QStringLiteral("bin/skins/default"));
    if (besideTheProgram == QLatin1String("dir"))
        QVERIFY(QDir().mkpath(beside));
    else if (besideTheProgram == QLatin1String("file"))
        QVERIFY(QFile(beside).open(QIODevice::WriteOnly));
    (*m_platform)->programDir = prefix.filePath(QStringLiteral("bin")) + QLatin1Char('/');
    // Only the lookup is asked, so the window need not be rebuilt for the new programDir. The
    // result has no trailing slash, although programDir ends with one.
    QCOMPARE(SettingsTable::defaultSkinDirectory(), root.filePath(expected));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // This needs the QApplication above to exist and must run before the first window is created
    // in init. QTEST_MAIN would not make this call, so main is written out.
    initApplication();
    TestAppearance test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_appearance.moc"

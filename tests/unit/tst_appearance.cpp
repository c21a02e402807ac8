#include "support/RecordingPlatform.h"
#include "support/TempConfig.h"

#include "app/Unit1.h"
#include "platform/widgets/ImageControl.h"
#include "platform/widgets/LabelControl.h"
#include "appearance/Appearance.h"
#include "platform/Application.h"
#include "platform/Errors.h"
#include "settings/Settings.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// The look of the clock window: colour names for the three fields and the four skin
// bitmaps, read from the skin directory over the built-in pictures.
class TestAppearance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void freshStoreGivesTheDefaultLook();
    void colourNamesAreFetchedBeforeEachConversion();
    void namesMatchWithoutRegardToCase();
    void badBackgroundStopsAfterTheFirstTextColour();
    void firstMissingBitmapEndsTheLoads();
    void bitmapSizes();
    void bitmapChangedOnDiskShowsAtTheNextRun();
    void hostileFilesFailLikeMissingOnes_data();
    void hostileFilesFailLikeMissingOnes();
    void skinDirectoryIsReadFromTheStore();

private:
    // A plain bitmap of one colour, written as a BMP file.
    static void writeBitmap(const QString& path, QSize size, QColor color);
    static QColor pixel(const ImageControl* image, QPoint at = { 1, 1 });
    void useSkinDirectory(const QString& dir);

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
    m_skin = std::make_unique<QTemporaryDir>();
    QVERIFY(m_skin->isValid());
    m_form = std::make_unique<TForm1>();
    QVERIFY((*m_platform)->errors.isEmpty());
}

void TestAppearance::cleanup()
{
    m_form.reset();
    m_skin.reset();
    m_platform.reset();
    m_config.reset();
}

void TestAppearance::writeBitmap(const QString& path, QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(color);
    QVERIFY(image.save(path, "BMP"));
}

QColor TestAppearance::pixel(const ImageControl* image, QPoint at)
{
    return image->picture().toImage().pixelColor(at);
}

void TestAppearance::useSkinDirectory(const QString& dir)
{
    Settings->WriteString(settings::section::Options, settings::key::SkinDir, dir);
}

void TestAppearance::freshStoreGivesTheDefaultLook()
{
    for (LabelControl* field : { m_form->Start, m_form->Time, m_form->Prog }) {
        QCOMPARE(field->fontColor(), QColor(0, 255, 0));
        QCOMPARE(field->color(), QColor(0, 0, 0));
    }
    // The shipped default skin is found beside the program and looks like the built-in pictures.
    QVERIFY(QFile::exists(settings::defaultSkinDirectory() + QLatin1String("/header.bmp")));
    const QImage builtIn(QStringLiteral(":/images/header.bmp"));
    QVERIFY(!builtIn.isNull());
    QCOMPARE(m_form->Image1->picture().toImage().convertToFormat(QImage::Format_RGB32),
             builtIn.convertToFormat(QImage::Format_RGB32));
    QCOMPARE(m_form->Image1->size(), QSize(174, 19));
    QCOMPARE(m_form->Image5->geometry(), QRect(0, 16, 174, 127));
    QCOMPARE(m_form->Image2->size(), QSize(15, 16));
    QCOMPARE(m_form->Image2->picture().size(), QSize(17, 17));
    QCOMPARE(m_form->Image3->picture().size(), QSize(15, 16));
}

void TestAppearance::colourNamesAreFetchedBeforeEachConversion()
{
    QStringList fetched;
    ApplyAppearance(m_form->appearanceTargets(),
        [&] {
            fetched << QStringLiteral("text");
            return QStringLiteral("Red");
        },
        [&] {
            fetched << QStringLiteral("back");
            return QStringLiteral("Navy");
        });
    QCOMPARE(fetched, QStringList({ "text", "back", "text", "back", "text", "back" }));
    for (LabelControl* field : { m_form->Start, m_form->Time, m_form->Prog }) {
        QCOMPARE(field->fontColor(), QColor(255, 0, 0));
        QCOMPARE(field->color(), QColor(0, 0, 128));
    }
}

void TestAppearance::namesMatchWithoutRegardToCase()
{
    ApplyAppearance(m_form->appearanceTargets(), QStringLiteral("lime"), QStringLiteral("NAVY"));
    QCOMPARE(m_form->Time->fontColor(), QColor(0, 255, 0));
    QCOMPARE(m_form->Time->color(), QColor(0, 0, 128));
    ApplyAppearance(m_form->appearanceTargets(), QStringLiteral("BtnFace"), QStringLiteral("WHITE"));
    QCOMPARE(m_form->Prog->fontColor(), QApplication::palette().color(QPalette::Button));
}

void TestAppearance::badBackgroundStopsAfterTheFirstTextColour()
{
    const QImage header = m_form->Image1->picture().toImage();
    writeBitmap(m_skin->filePath("header.bmp"), { 174, 19 }, Qt::red);
    useSkinDirectory(m_skin->path());
    try {
        ApplyAppearance(m_form->appearanceTargets(), QStringLiteral("Yellow"), QStringLiteral("Lime "));
        QFAIL("no error raised");
    } catch (const ConvertError& e) {
        QCOMPARE(e.message(), QStringLiteral("'clLime ' is not a valid integer value"));
    }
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
    writeBitmap(m_skin->filePath("Back.bmp"), { 174, 127 }, Qt::blue);
    useSkinDirectory(m_skin->path());
    ApplyAppearance(m_form->appearanceTargets(), QStringLiteral("Lime"), QStringLiteral("Black"));
    QCOMPARE(pixel(m_form->Image1), QColor(Qt::red));
    QCOMPARE(m_form->Image3->picture().toImage(), close);
    QCOMPARE(m_form->Image5->picture().toImage(), back);
    QVERIFY((*m_platform)->errors.isEmpty());
}

void TestAppearance::bitmapSizes()
{
    writeBitmap(m_skin->filePath("header.bmp"), { 200, 25 }, Qt::red);
    writeBitmap(m_skin->filePath("Min.bmp"), { 32, 32 }, Qt::green);
    writeBitmap(m_skin->filePath("Close.bmp"), { 15, 16 }, Qt::yellow);
    writeBitmap(m_skin->filePath("Back.bmp"), { 100, 60 }, Qt::blue);
    useSkinDirectory(m_skin->path());
    ApplyAppearance(m_form->appearanceTargets(), QStringLiteral("Lime"), QStringLiteral("Black"));
    QCOMPARE(m_form->Image1->geometry(), QRect(0, 0, 200, 25));
    QCOMPARE(m_form->Image2->geometry(), QRect(140, 2, 15, 16));
    QCOMPARE(m_form->Image2->picture().size(), QSize(32, 32));
    QCOMPARE(m_form->Image3->geometry(), QRect(156, 2, 15, 16));
    QCOMPARE(m_form->Image5->geometry(), QRect(0, 16, 100, 60));
    QCOMPARE(m_form->size(), QSize(174, 144));

    // What a user sees: the stretched hide picture, the silver window beside a small background.
    const QImage shot = m_form->grab().toImage();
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
    auto withSize = [&](qint32 width, qint32 height) {
        QByteArray b = valid.left(200);
        memcpy(b.data() + 18, &width, 4);
        memcpy(b.data() + 22, &height, 4);
        return b;
    };
    QTest::newRow("truncated") << valid.left(valid.size() / 2);
    QTest::newRow("60000 x 60000") << withSize(60000, 60000);
    QTest::newRow("5000 x 5000, few bytes") << withSize(5000, 5000);
    QTest::newRow("random bytes") << QByteArrayLiteral("\x13\x99\xfe\x01garbage-not-a-bitmap-at-all\x7f");
    QTest::newRow("empty") << QByteArray();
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
    writeBitmap(m_skin->filePath("Min.bmp"), { 17, 17 }, Qt::red);
    useSkinDirectory(m_skin->path());
    ApplyAppearance(m_form->appearanceTargets(), QStringLiteral("Lime"), QStringLiteral("Black"));
    QCOMPARE(m_form->Image1->picture().toImage(), header);
    QCOMPARE(m_form->Image2->picture().toImage(), min);
    QVERIFY((*m_platform)->errors.isEmpty());
}

void TestAppearance::skinDirectoryIsReadFromTheStore()
{
    // Stored before start-up, the skin directory and colours apply as the window is created.
    writeBitmap(m_skin->filePath("header.bmp"), { 174, 19 }, Qt::red);
    m_form.reset();
    m_config->writeStore(QStringLiteral("[Options]\nskindir=\"%1\"\nTextColor=\"Aqua\"\nBackColor=\"Navy\"\n")
                             .arg(m_skin->path())
                             .toUtf8());
    m_form = std::make_unique<TForm1>();
    QCOMPARE(pixel(m_form->Image1), QColor(Qt::red));
    QCOMPARE(m_form->Start->fontColor(), QColor(0, 255, 255));
    QCOMPARE(m_form->Prog->color(), QColor(0, 0, 128));
    QVERIFY((*m_platform)->errors.isEmpty());
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    initApplication();
    TestAppearance test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_appearance.moc"

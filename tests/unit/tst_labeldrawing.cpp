// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "support/RecordingPlatform.h"
#include "support/TempConfig.h"

#include "app/Unit1.h"
#include "appearance/Appearance.h"
#include "platform/Application.h"
#include "platform/text/ColorTable.h"
#include "platform/widgets/LabelControl.h"
#include "settings/Settings.h"

#include <memory>
#include <QDir>
#include <QImage>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>

// The clock fields draw their texts from kept glyphs; every pixel must be the one QLabel
// itself draws, in every shipped skin and every pair of colour names, and a new text
// repaints only where it differs.
class TestLabelDrawing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each data row, not just once per test function, so every row starts on a new
    // form. The _data functions run outside it and must not touch m_form.
    void init();
    void cleanup();

    void sameWindowInEverySkinAndColour_data();
    void sameWindowInEverySkinAndColour();
    void sameFieldForEveryText_data();
    void sameFieldForEveryText();
    void newTextRepaintsOnlyWhatChanged();

private:
    // The window as drawn with the kept glyphs, then as QLabel draws it.
    QImage drawn(bool cached);

    // Declared in the order they are built, so that implicit destruction, too, would take the form
    // down before the platform and the config.
    std::unique_ptr<TempConfig> m_config;
    std::unique_ptr<ScopedRecordingPlatform> m_platform;
    std::unique_ptr<TForm1> m_form;
};

namespace {

// Each of the 42 names is used both as text and as background: 42 x 42 = 1764 pairs, each grabbed
// twice, for every skin.
const char* const colourNames[] = { "Black", "Maroon", "Green", "Olive", "Navy", "Purple", "Teal", "Gray",
    "Silver", "Red", "Lime", "Yellow", "Blue", "Fuchsia", "Aqua", "White", "ScrollBar", "Background",
    "ActiveCaption", "InactiveCaption", "Menu", "Window", "WindowFrame", "MenuText", "WindowText",
    "CaptionText", "ActiveBorder", "InactiveBorder", "AppWorkSpace", "Highlight", "HighlightText", "BtnFace",
    "BtnShadow", "GrayText", "BtnText", "InactiveCaptionText", "BtnHighlight", "3DDkShadow", "3DLight",
    "InfoText", "InfoBk", "None" };

QList<LabelControl*> fields(TForm1* form)
{
    return { form->Time, form->Start, form->Prog };
}

}

void TestLabelDrawing::init()
{
    // The form is built last, so that its constructor already runs against the temporary config,
    // the recording platform and the fixed clock.
    m_config = std::make_unique<TempConfig>();
    m_platform = std::make_unique<ScopedRecordingPlatform>();
    (*m_platform)->now = QDateTime(QDate(2026, 12, 18), QTime(12, 0));
    m_form = std::make_unique<TForm1>();
    // An error reported while the form was built fails here, and QTest then skips the test body
    // for that row.
    QVERIFY((*m_platform)->errors.isEmpty());
}

void TestLabelDrawing::cleanup()
{
    // Reverse order of init(): the form must not outlive the platform and config it was built on.
    m_form.reset();
    m_platform.reset();
    m_config.reset();
}

// The mode stays set on the fields after the grab, so a caller has to ask for the mode it wants
// each time. grab() renders the window even while it is not shown.
QImage TestLabelDrawing::drawn(bool cached)
{
    for (LabelControl* field : fields(m_form.get()))
        field->setCachedDrawing(cached);
    return m_form->grab().toImage();
}

void TestLabelDrawing::sameWindowInEverySkinAndColour_data()
{
    QTest::addColumn<QString>("skin");
    // With the variable unset the path shrinks to "/skins"; the check for "default" below makes a
    // wrong directory fail instead of quietly giving too few rows.
    const QDir skins(qEnvironmentVariable("SOLVANE_SOURCE_DIR") + QLatin1String("/skins"));
    const QStringList names = skins.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QVERIFY(names.contains(QLatin1String("default")));
    for (const QString& name : names)
        QTest::newRow(qPrintable(name)) << skins.filePath(name);
}

void TestLabelDrawing::sameWindowInEverySkinAndColour()
{
    QFETCH(QString, skin);
    // ApplyAppearance() takes the two colours but no skin, so the skin goes into the settings
    // before the first call.
    SettingsTable::write(SettingsTable::SkinDir, skin);
    ApplyAppearance(m_form->appearanceTargets(), QStringLiteral("Lime"), QStringLiteral("Black"));
    m_form->Time->setText(QStringLiteral("12:34:56"));
    m_form->Start->setText(QStringLiteral("07:00"));
    m_form->Prog->setText(QStringLiteral("Click to set up program "));
    // If a field had fallen back to QLabel's drawing, both images would come from the same code
    // and their equality would prove nothing.
    for (LabelControl* field : fields(m_form.get()))
        QVERIFY2(field->drawsFromKeptGlyphs(), qPrintable(field->objectName()));
    for (const char* text : colourNames) {
        for (const char* back : colourNames) {
            ApplyAppearance(m_form->appearanceTargets(), QLatin1String(text), QLatin1String(back));
            const QImage cached = drawn(true);
            const QImage plain = drawn(false);
            // QFAIL leaves the function, so a skin reports only its first differing pair.
            if (cached != plain)
                QFAIL(qPrintable(QStringLiteral("%1 on %2 differs").arg(text, back)));
        }
    }
}

void TestLabelDrawing::sameFieldForEveryText_data()
{
    QTest::addColumn<QStringList>("texts");
    // True also demands that the kept glyphs are used, except where a focusable field's text is as
    // wide as its box or wider. False compares the pixels alone.
    QTest::addColumn<bool>("kept");
    QStringList times;
    // 1440 times, one for each minute of the day. The seconds are scattered by the formula: 12:34
    // gives (84 + 442) % 60 = 46, so "12:34:46". As 13 and 60 share no factor, each hour meets all
    // 60 values of the seconds.
    for (int h = 0; h < 24; ++h)
        for (int m = 0; m < 60; ++m)
            times << QTime(h, m, (h * 7 + m * 13) % 60).toString(QStringLiteral("hh:mm:ss"));
    for (int s = 0; s < 60; ++s)
        times << QTime(23, 59, s).toString(QStringLiteral("hh:mm:ss"))
              << QTime(10, 1, s).toString(QStringLiteral("hh:mm:ss"));
    QTest::newRow("every digit in every place") << times << true;
    QStringList separators;
    // Five separators in three times make 15 texts, such as "12h34h56".
    for (const char* separator : { ".", "h", " ", "-", "'" })
        for (const char* time : { "00:00:00", "12:34:56", "19:47:08" })
            separators << QString::fromLatin1(time).replace(QLatin1Char(':'), QLatin1String(separator));
    QTest::newRow("other separators") << separators << true;
    QTest::newRow("start times") << QStringList { "07:00", ":00", "123:5", "0", "", "7:05" } << true;
    QTest::newRow("program lines") << QStringList { "Click to set up program ", "notepad.exe a.txt",
        " leading and trailing  ",
        "/usr/bin/a-program-name-far-too-long-for-its-box --with \"parameters\" and more", "x", " ", "1",
        "Ab Cd, (e) [f] {g} #h @i $j %k &l *m +n =o ~p" }
                                   << true;
    // Pairs the font may kern or join, and characters outside the simple set: whichever
    // way they are drawn, the pixels are QLabel's.
    QTest::newRow("kerning, ligatures, other scripts") << QStringList { "AV To Ty LT 7.", "office fi ffl",
        "Программа", "שעון 12:00", "e\u0301", "tab\there", "emoji \U0001F600", "日本語" }
                                                       << false;
}

void TestLabelDrawing::sameFieldForEveryText()
{
    QFETCH(QStringList, texts);
    QFETCH(bool, kept);
    for (LabelControl* field : fields(m_form.get())) {
        for (const QString& text : texts) {
            // The previous text left the field in plain mode, so this has to come before the check
            // and the first grab.
            field->setCachedDrawing(true);
            field->setText(text);
            // QLabel places a text wider than its box otherwise when the label takes the focus.
            if (kept
                && (field->focusPolicy() == Qt::NoFocus
                    || field->fontMetrics().horizontalAdvance(text) < field->width()))
                QVERIFY2(field->drawsFromKeptGlyphs(), qPrintable(text));
            const QImage cached = field->grab().toImage();
            field->setCachedDrawing(false);
            const QImage plain = field->grab().toImage();
            if (cached != plain)
                QFAIL(qPrintable(
                    field->objectName() + QLatin1String(": \"") + text + QLatin1String("\" differs")));
        }
    }
}

// Records the region of every paint of a widget.
class PaintRegions : public QObject {
public:
    // The filter lasts as long as this object, which therefore has to outlive the paints it is to
    // record.
    explicit PaintRegions(QWidget* widget) { widget->installEventFilter(this); }
    QList<QRegion> regions;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            regions << static_cast<QPaintEvent*>(event)->region();
        // False lets the paint reach the widget; true would swallow it and leave the old pixels
        // standing.
        return false;
    }
};

void TestLabelDrawing::newTextRepaintsOnlyWhatChanged()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    LabelControl* time = m_form->Time;
    // The starting text is painted before the filter is installed, so that the full first paint is
    // not counted.
    time->setText(QStringLiteral("23:59:57"));
    QCoreApplication::processEvents();
    PaintRegions paints(time);
    const QRect box = time->geometry();
    // Reads back what is on the screen. A grab() of the field would paint it afresh and hide
    // pixels that a partial repaint had left stale.
    auto onScreen = [&] {
        return m_form->screen()
            ->grabWindow(m_form->winId())
            .toImage()
            .copy(box)
            .convertToFormat(QImage::Format_RGB32);
    };
    struct Step {
        const char* text;
        // Counted from the text of the step before, so the order of the steps matters: "23:59:57"
        // to "23:59:58" changes only the last digit, "23:59:59" to "00:00:00" all six.
        int widest; // pixels of the field repainted at most
    };
    // One second, the hour turning, a text of another width, and back.
    const Step steps[] = { { "23:59:58", 16 }, { "23:59:59", 16 }, { "00:00:00", 65 }, { "00:00:01", 16 },
        { "0:0:1", 65 }, { "00:00:11", 65 }, { "00:00:12", 16 }, { "00:00:11", 16 }, { "00:00:12", 16 },
        { "00:00:11", 16 } };
    for (const Step& step : steps) {
        paints.regions.clear();
        time->setText(QLatin1String(step.text));
        QCoreApplication::processEvents();
        // Exactly one paint: a text that repainted nothing, or that painted twice, fails too.
        QCOMPARE(paints.regions.size(), 1);
        // The bounding rectangle spans any gap between two changed places, so the unchanged glyphs
        // between them count as well.
        QVERIFY2(paints.regions.first().boundingRect().width() <= step.widest, step.text);
        // QLabel's drawing of the whole text, by a label of its own.
        LabelControl plain;
        // A new label for each step carries nothing over from earlier texts. Comparing the whole
        // field also proves the part that was not repainted.
        plain.setCachedDrawing(false);
        plain.setFont(time->font());
        plain.setPalette(time->palette());
        plain.setAlignment(time->alignment());
        plain.resize(time->size());
        plain.setText(time->text());
        QCOMPARE(onScreen(), plain.grab().toImage().convertToFormat(QImage::Format_RGB32));
    }
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    initApplication();
    TestLabelDrawing test;
    // qExec returns nonzero when a test fails, which becomes the exit code.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_labeldrawing.moc"

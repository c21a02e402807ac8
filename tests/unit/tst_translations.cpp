// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "support/RecordingPlatform.h"
#include "support/TempConfig.h"

#include "about/AboutBox.h"
#include "about/AboutPanel.h"
#include "app/Unit1.h"
#include "options/Unit4.h"
#include "platform/Application.h"
#include "platform/LaunchFailure.h"
#include "platform/linux/ShellOpen.h"
#include "platform/text/Translations.h"
#include "platform/widgets/DirectoryListBox.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/LabelControl.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTranslator>
#include <QTreeWidget>

namespace {

// One text a user reads in a window: where it is, its translation context (the form that
// holds it) and how much room its box gives it.
struct ShownText {
    // The context and the source text together are the key of a translation lookup; the same text
    // in another context is another entry.
    QString context;
    QString text;
    // Null when there is no box to measure; misfit() then reports nothing. shownTexts() also
    // clears it, because its windows are destroyed before the texts are read.
    QWidget* box = nullptr;
    // The kind picks the rule misfit() applies. WindowTitle also serves for accessible names and
    // tool tips, which take no room in the layout.
    enum Kind { Label, WrappedLabel, Title, Button, TreeNode, MenuEntry, WindowTitle } kind = Label;
};

using ShownTexts = std::map<QString, ShownText>;

// The translation context of a widget: the designer form that made it.
QString contextOf(const QObject* object)
{
    // The walk starts at the object itself and goes up through its parents, so the nearest form
    // wins: a label inside TForm4 yields "TForm4".
    for (; object; object = object->parent()) {
        const QString name = QString::fromLatin1(object->metaObject()->className());
        if (name == QLatin1String("TForm1") || name == QLatin1String("TForm4")
            || name == QLatin1String("TAboutBox") || name == QLatin1String("AboutPanel"))
            return name;
    }
    // An object under none of the four forms gets an empty context.
    return {};
}

// The object names from the top parent down to the object, joined by slashes. The path is the key
// that pairs a text in one build of a window with the same text in another, so it must not depend
// on the language. Two objects with equal paths would share one entry, the later replacing the
// earlier.
QString pathOf(const QObject* object)
{
    QStringList names;
    for (; object; object = object->parent())
        names.prepend(object->objectName());
    return names.join(QLatin1Char('/'));
}

// Every text of a window a user reads, except the clock fields, which show data.
void collect(QWidget* window, ShownTexts& texts)
{
    // The # suffixes keep a title, an accessible name or a tool tip apart from the widget's own
    // text, which is stored under the bare path.
    texts[pathOf(window) + QStringLiteral("#title")]
        = { contextOf(window), window->windowTitle(), window, ShownText::WindowTitle };
    // The search goes through all levels below the window but leaves out the window itself, which
    // is why its title is taken separately above.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // What assistive technology reads out.
        if (!w->accessibleName().isEmpty())
            texts[pathOf(w) + QStringLiteral("#name")]
                = { contextOf(w), w->accessibleName(), w, ShownText::WindowTitle };
        // The three data fields are skipped after their accessible name has been taken, so that
        // name is still checked, while their text and tool tip are not.
        const QString name = w->objectName();
        if (name == QLatin1String("Time") || name == QLatin1String("Start") || name == QLatin1String("Prog"))
            continue;
        // The first matching type decides, so a widget adds its text in one role. An empty label
        // is left out, since there is nothing to translate.
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty())
            texts[pathOf(w)] = { contextOf(w), label->text(), w,
                label->wordWrap() ? ShownText::WrappedLabel : ShownText::Label };
        else if (auto* box = qobject_cast<QGroupBox*>(w))
            texts[pathOf(w)] = { contextOf(w), box->title(), w, ShownText::Title };
        else if (auto* button = qobject_cast<QPushButton*>(w))
            texts[pathOf(w)] = { contextOf(w), button->text(), w, ShownText::Button };
        else if (auto* filter = qobject_cast<FilterComboBox*>(w))
            for (int i = 0; i < filter->count(); ++i)
                texts[pathOf(w) + QLatin1Char('#') + QString::number(i)]
                    = { contextOf(w), filter->filter(), nullptr, ShownText::MenuEntry };
        else if (auto* tree = qobject_cast<QTreeWidget*>(w))
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                texts[pathOf(w) + QLatin1Char('#') + QString::number(i)]
                    = { contextOf(w), tree->topLevelItem(i)->text(0), w, ShownText::TreeNode };
        if (!w->toolTip().isEmpty())
            texts[pathOf(w) + QStringLiteral("#tip")]
                = { contextOf(w), w->toolTip(), w, ShownText::WindowTitle };
    }
    // Actions are no widgets, so the search above does not find them.
    for (QAction* action : window->findChildren<QAction*>())
        if (!action->isSeparator() && !action->text().isEmpty())
            texts[pathOf(action)] = { contextOf(action), action->text(), nullptr, ShownText::MenuEntry };
}

// Why a text does not fit the box the layout gives it, or an empty text when it fits.
QString misfit(const ShownText& shown)
{
    // A text without a box cannot be too wide, so it counts as fitting.
    QWidget* w = shown.box;
    if (!w)
        return {};
    const QFontMetrics metrics = w->fontMetrics();
    // The width of the text on one line in the widget's own font. The text is measured as it
    // stands, so an & that marks a shortcut counts too.
    const int advance = metrics.horizontalAdvance(shown.text);
    const QString tooWide
        = QStringLiteral("\"%1\" needs %2 px, has %3").arg(shown.text).arg(advance).arg(w->width());
    switch (shown.kind) {
    case ShownText::Label: {
        // An exact fit is enough here: a text of 60 px fits a label 60 px wide, but not one of 59.
        if (w->width() < advance)
            return tooWide;
        // A label that sizes itself to its text keeps its corner: it must still end inside
        // its parent and before the controls beside it (a picture it lies on is no neighbour).
        const QRect place = w->geometry();
        // Both rectangles are in the parent's coordinates, the label's geometry by definition and
        // rect() because it starts at 0, 0, so they can be compared directly.
        if (!w->parentWidget()->rect().contains(place))
            return QStringLiteral("\"%1\" runs out of its window").arg(shown.text);
        // Only direct children share those coordinates. isHidden() asks whether the sibling itself
        // was hidden, so neighbours count even in a window that was never shown. A sibling that
        // encloses the whole label is taken for its background and passed over.
        for (QWidget* sibling : w->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (sibling != w && !sibling->isHidden() && sibling->geometry().intersects(place)
                && !sibling->geometry().contains(place))
                return QStringLiteral("\"%1\" runs into %2").arg(shown.text, sibling->objectName());
        return {};
    }
    case ShownText::WrappedLabel: {
        // The 10000 px are just ample room to wrap in; the rectangle that comes back is as high as
        // the wrapped lines need at the label's present width.
        const int height
            = metrics.boundingRect(QRect(0, 0, w->width(), 10000), Qt::TextWordWrap, shown.text).height();
        return height <= w->height() ? QString()
                                     : QStringLiteral("\"%1\" needs %2 px in height, has %3")
                                           .arg(shown.text)
                                           .arg(height)
                                           .arg(w->height());
    }
    case ShownText::Title:
        // More than 16 px must be left beside a group title: a text of 84 px needs a box of at
        // least 101 px.
        return w->width() > advance + 16 ? QString() : tooWide;
    case ShownText::Button:
        // The same rule with 8 px to spare: a button text of 40 px needs at least 49 px.
        return w->width() > advance + 8 ? QString() : tooWide;
    case ShownText::TreeNode: {
        auto* tree = static_cast<QTreeWidget*>(w);
        // The room is what lies inside the frame, and a top-level node loses one indentation of it
        // on the left.
        return tree->contentsRect().width() > advance + tree->indentation() ? QString() : tooWide;
    }
    case ShownText::MenuEntry:
    case ShownText::WindowTitle:
        return {};
    }
    // Not reached for any of the kinds above, each of which returns in the switch; it gives the
    // function a result on every path.
    return {};
}

}

// The windows in every shipped language: each text a user reads is translated and fits
// its box; without a language (LANG=C) every text is the layout's own.
class TestTranslations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs init() before and cleanup() after each row of each test, so no row sees the
    // settings, the records or the language of another.
    void init();
    void cleanup();

    void languagesFromTheEnvironment_data();
    void languagesFromTheEnvironment();
    void languagesFromTheSystem_data();
    void languagesFromTheSystem();
    void everyTextIsTranslatedAndFits_data();
    void everyTextIsTranslatedAndFits();
    void withoutALanguageTheTextsAreTheLayouts_data();
    void withoutALanguageTheTextsAreTheLayouts();
    void headingsStandCentredOverTheirFields_data();
    void headingsStandCentredOverTheirFields();
    void folderErrorsAreShownTranslatedAndWrittenInEnglish_data();
    void folderErrorsAreShownTranslatedAndWrittenInEnglish();
    void aSilentSkinFolderIsShownTranslatedAndWrittenInEnglish();
    void aLaunchFailureIsToldInTheLanguage_data();
    void aLaunchFailureIsToldInTheLanguage();
    void aTextWithoutTranslationStaysEnglish();
    void standardButtonsFollowTheLanguage();

private:
    // Declared outside the slots section, or Qt Test would try to run it as a test.
    ShownTexts shownTexts();

    std::unique_ptr<TempConfig> m_config;
    std::unique_ptr<ScopedRecordingPlatform> m_platform;
};

void TestTranslations::init()
{
    m_config = std::make_unique<TempConfig>();
    // When this fails, Qt Test does not go on to the test function, so no test runs with an
    // unusable folder.
    QVERIFY(m_config->isValid());
    m_platform = std::make_unique<ScopedRecordingPlatform>();
    (*m_platform)->now = QDateTime(QDate(2026, 12, 18), QTime(12, 0, 0));
}

void TestTranslations::cleanup()
{
    // An empty list leaves no language installed. The next row relies on that, since it may read
    // the English texts before it installs its own language.
    installTranslations({});
    // Taken down in the reverse of the order in init().
    m_platform.reset();
    m_config.reset();
}

// The texts of the clock window (with its tray menu), the Options dialog and the About
// window, built now, in the language installed now.
ShownTexts TestTranslations::shownTexts()
{
    ShownTexts texts;
    // form4 is given a pointer to form1's schedule, so form1 must be declared first: locals are
    // destroyed in reverse order, and the dialog goes before the schedule it points to.
    TForm1 form1;
    TForm4 form4({ form1.appearanceTargets(), &form1.schedule() });
    TAboutBox about;
    // The dialog is never shown here, unlike in everyTextIsTranslatedAndFits(), yet both must
    // yield the same number of texts.
    form4.ensureBuilt();
    collect(&form1, texts);
    collect(&form4, texts);
    collect(&about, texts);
    for (auto& [path, shown] : texts)
        shown.box = nullptr; // the windows are gone when the texts are read
    return texts;
}

void TestTranslations::languagesFromTheEnvironment_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QStringList>("languages");
    QTest::newRow("nothing set") << QStringList() << QStringList();
    QTest::newRow("LANG") << QStringList { "LANG=de_DE.UTF-8" } << QStringList { "de_DE" };
    QTest::newRow("LANG=C") << QStringList { "LANG=C" } << QStringList();
    QTest::newRow("C.UTF-8") << QStringList { "LANG=C.UTF-8" } << QStringList();
    // A C or POSIX locale in the variable that ranks highest settles the matter: the French LANG
    // below it is not used.
    QTest::newRow("POSIX") << QStringList { "LC_ALL=POSIX", "LANG=fr_FR.UTF-8" } << QStringList();
    QTest::newRow("LC_MESSAGES before LANG")
        << QStringList { "LC_MESSAGES=es_ES.UTF-8", "LANG=de_DE.UTF-8" } << QStringList { "es_ES" };
    QTest::newRow("LC_ALL before all")
        << QStringList { "LC_ALL=fr_CA.UTF-8", "LC_MESSAGES=es_ES", "LANG=de_DE" } << QStringList { "fr_CA" };
    // LANGUAGE is a list divided by colons. Its entries come first and the language of the locale
    // is added at the end.
    QTest::newRow("LANGUAGE first") << QStringList { "LANGUAGE=fr:de", "LANG=es_ES.UTF-8" }
                                    << QStringList { "fr", "de", "es_ES" };
    // LANGUAGE counts only beside a locale that names a real language; neither LANG=C nor an unset
    // locale is enough.
    QTest::newRow("LANGUAGE under C is ignored") << QStringList { "LANGUAGE=de", "LANG=C" } << QStringList();
    QTest::newRow("LANGUAGE without a locale is ignored") << QStringList { "LANGUAGE=de" } << QStringList();
    // The character set after the dot and the modifier after the @ are cut off, which leaves
    // "de_DE".
    QTest::newRow("modifier") << QStringList { "LANG=de_DE.ISO-8859-15@euro" } << QStringList { "de_DE" };
    // Empty parts are dropped and repeats removed, so ":de::de" gives one "de". "de_DE" stays,
    // because it is a different entry.
    QTest::newRow("empty parts of LANGUAGE")
        << QStringList { "LANGUAGE=:de::de", "LANG=de_DE.UTF-8" } << QStringList { "de", "de_DE" };
}

void TestTranslations::languagesFromTheEnvironment()
{
    QFETCH(QStringList, environment);
    QFETCH(QStringList, languages);
    // Answers from the row and not from the process environment, so the result does not depend on
    // the machine. The name is the part before the first equals sign and the value is everything
    // after it, so a value may itself contain one.
    const auto read = [&](const char* name) {
        for (const QString& entry : environment)
            if (entry.section(QLatin1Char('='), 0, 0) == QLatin1String(name))
                return entry.section(QLatin1Char('='), 1).toLocal8Bit();
        // An empty array tells the caller that the variable is not set.
        return QByteArray();
    };
    QCOMPARE(messageLanguages(read), languages);
}

// Windows sets none of the variables; its display languages count then, and only then.
void TestTranslations::languagesFromTheSystem_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QStringList>("system");
    QTest::addColumn<QStringList>("languages");
    // The system writes its names with hyphens, and they come out with underscores: "de-DE"
    // becomes "de_DE". The order of preference is kept.
    QTest::newRow("nothing set: the display languages")
        << QStringList() << QStringList { "de-DE", "de", "en-US" } << QStringList { "de_DE", "de", "en_US" };
    QTest::newRow("nothing set: a script")
        << QStringList() << QStringList { "sr-Latn-RS" } << QStringList { "sr_Latn_RS" };
    QTest::newRow("nothing set: C") << QStringList() << QStringList { "C" } << QStringList();
    QTest::newRow("a variable comes first")
        << QStringList { "LANG=fr_FR.UTF-8" } << QStringList { "de-DE" } << QStringList { "fr_FR" };
    // LANG=C yields no language but is still a choice, so the German of the system must not take
    // its place.
    QTest::newRow("LANG=C keeps English")
        << QStringList { "LANG=C" } << QStringList { "de-DE" } << QStringList();
    // LANGUAGE without a locale names no language, yet it is a variable that is set. It therefore
    // hides the Spanish of the system, and the list ends up empty.
    QTest::newRow("LANGUAGE alone hides them")
        << QStringList { "LANGUAGE=de" } << QStringList { "es-ES" } << QStringList();
}

void TestTranslations::languagesFromTheSystem()
{
    QFETCH(QStringList, environment);
    QFETCH(QStringList, system);
    QFETCH(QStringList, languages);
    const auto read = [&](const char* name) {
        for (const QString& entry : environment)
            if (entry.section(QLatin1Char('='), 0, 0) == QLatin1String(name))
                return entry.section(QLatin1Char('='), 1).toLocal8Bit();
        return QByteArray();
    };
    QCOMPARE(messageLanguages(read, system), languages);
}

void TestTranslations::everyTextIsTranslatedAndFits_data()
{
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<QString>("file");
    QTest::newRow("German") << QStringList { "de_DE" } << "de";
    QTest::newRow("French") << QStringList { "fr_FR" } << "fr";
    QTest::newRow("Spanish") << QStringList { "es_ES" } << "es";
    // Expects the region to be dropped when it has no translation of its own: "de_CH" ends up with
    // the file for "de".
    QTest::newRow("Swiss German, by its language") << QStringList { "de_CH" } << "de";
    // A language without a translation is passed over and the next in the list is tried.
    QTest::newRow("first of a list that has one") << QStringList { "pt_BR", "fr" } << "fr";
}

void TestTranslations::everyTextIsTranslatedAndFits()
{
    QFETCH(QStringList, languages);
    QFETCH(QString, file);
    // Must come before the language is installed, since the windows take their texts while they
    // are built.
    const ShownTexts english = shownTexts();
    // This translator is loaded but not installed. It supplies the expected texts on its own,
    // without going through installTranslations().
    QTranslator translation;
    QVERIFY(translation.load(QStringLiteral(":/i18n/solvane_") + file));

    QVERIFY(!installTranslations(languages).isEmpty());
    TForm1 form1;
    TForm4 form4({ form1.appearanceTargets(), &form1.schedule() });
    TAboutBox about;
    // Each page of the dialog gets its size when it is first shown.
    form4.show();
    // The sizes measured below are settled only once the window is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(&form4));
    for (int i = 0; i < form4.PageControl1->count(); ++i) {
        form4.PageControl1->setCurrentIndex(i);
        // Delivers the layout and resize events that the page change has queued, so the widgets
        // have their final size when they are measured.
        QCoreApplication::sendPostedEvents();
    }
    ShownTexts shown;
    collect(&form1, shown);
    collect(&form4, shown);
    collect(&about, shown);
    // Equal counts, together with at() below, which throws for an unknown path, prove that both
    // builds hold the same set of texts.
    QCOMPARE(shown.size(), english.size());

    // Faults are gathered and checked after the loop, so one run lists all of them instead of
    // stopping at the first.
    QStringList untranslated, misfits;
    for (const auto& [path, text] : shown) {
        const ShownText& source = english.at(path);
        // The product's name is the same in every language.
        if (source.text == QLatin1String("Solvane"))
            continue;
        // The result is empty when the file has no such entry. For a spinner arrow it is replaced
        // below: "Start hour up" loses the two letters of "up" and the blank, "Start hour" is
        // looked up in the form's context, and the result is put into the translation of "%1 up".
        QString expected = translation.translate(qPrintable(source.context), qPrintable(source.text));
        // A spinner's arrows are named after their edit: "Start hour up".
        for (const char* arrow : { "up", "down" })
            if (path.endsWith(QStringLiteral("/%1#name").arg(QLatin1String(arrow))))
                expected = translation.translate("UpDownControl", qPrintable(QStringLiteral("%1 ") + arrow))
                               .arg(translation.translate(qPrintable(source.context),
                                   qPrintable(source.text.chopped(int(std::strlen(arrow)) + 1))));
        // A missing entry counts as a fault by itself, even though the window then shows a
        // readable English text.
        if (expected.isEmpty() || text.text != expected)
            untranslated << QStringLiteral("%1 \"%2\" shows \"%3\"").arg(path, source.text, text.text);
        if (const QString why = misfit(text); !why.isEmpty())
            misfits << path + QLatin1String(": ") + why;
    }
    QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QLatin1Char('\n'))));
    QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QLatin1Char('\n'))));
    // With nothing stored the program line shows its hint in the language too.
    QCOMPARE(
        form1.Prog->text(), translation.translate("TForm1", "Click to set up program") + QLatin1Char(' '));
    // The menu of the tray, in the order of the layout.
    QStringList entries;
    // Separators have no text, so a hyphen stands for them and their place in the menu is checked
    // as well.
    for (QAction* action : form1.PopupMenu1->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(entries,
        QStringList({ translation.translate("TForm1", "Maximize"), "-",
            translation.translate("TForm1", "About"), translation.translate("TForm1", "Close") }));
}

void TestTranslations::withoutALanguageTheTextsAreTheLayouts_data()
{
    QTest::addColumn<QStringList>("languages");
    // The list is worked out by messageLanguages() itself, so this row covers the whole way from
    // LANG=C to the untranslated windows.
    QTest::newRow("C") << messageLanguages(
        [](const char* name) { return QByteArray(name) == "LANG" ? QByteArray("C") : QByteArray(); });
    // English comes first and needs no translation, so the search must stop there and not go on to
    // the German that follows.
    QTest::newRow("English") << QStringList { "en_GB", "de" };
    QTest::newRow("no translation") << QStringList { "pt_BR" };
}

void TestTranslations::withoutALanguageTheTextsAreTheLayouts()
{
    QFETCH(QStringList, languages);
    // An empty result means that no translation was installed.
    QCOMPARE(installTranslations(languages), QString());
    const ShownTexts texts = shownTexts();
    QStringList seen;
    for (const auto& [path, shown] : texts)
        seen << shown.text;
    // The list is a sample of the layout's texts, each looked for as a whole: "Start Time" does
    // not satisfy the search for "Time".
    for (const char* text : { "Options", "General & Time", "Program", "About", "Ok", "Start Time", "General",
             "Text Color", "Text Background", "Skin Directory", "File:", "Parameters:", "Time", "Start time",
             "Maximize", "Close", "Version 0.1 Beta", "By the Solvane team", "OK" })
        QVERIFY2(seen.contains(QLatin1String(text)), text);
}

void TestTranslations::headingsStandCentredOverTheirFields_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("skin");
    // Four languages by four skins make 16 rows.
    for (const char* language : { "en", "de", "fr", "es" })
        for (const char* skin : { "default", "ember", "night", "ocean" })
            QTest::addRow("%s, %s", language, skin) << language << skin;
}

// Each heading's drawn text has its middle over its field's middle, in every language and
// on every shipped skin: found by the pixels the heading changes on the window.
void TestTranslations::headingsStandCentredOverTheirFields()
{
    QFETCH(QString, language);
    QFETCH(QString, skin);
    // Written before TForm1 is built, so that the window starts with this skin. SOLVANE_SOURCE_DIR
    // must be set in the environment, or the path would begin at "/skins/".
    m_config->writeStore(
        "[Options]\nskindir=\"" + qgetenv("SOLVANE_SOURCE_DIR") + "/skins/" + skin.toLatin1() + "\"\n");
    // The result is not checked, because "en" installs no translation and returns an empty text.
    installTranslations({ language });
    TForm1 form1;
    // The casts give the three pairs one common type, which the braced list needs, although the
    // fields are of different classes.
    for (const auto& [heading, field] : { std::pair { form1.Label1, static_cast<QWidget*>(form1.Time) },
             std::pair { form1.Label2, static_cast<QWidget*>(form1.Start) },
             std::pair { form1.Label4, static_cast<QWidget*>(form1.Prog) } }) {
        // Two pictures, with and without the heading, differ only where the heading draws. The
        // skin behind it is the same in both and cancels out.
        const QImage shown = form1.grab().toImage();
        heading->hide();
        const QImage bare = form1.grab().toImage();
        heading->show();
        // The range starts out empty, with right below left, and stays so when no pixel differs;
        // the check after the loops catches that.
        int left = form1.width(), right = -1;
        // Rows are limited to the heading's height, while columns run over the whole window. The
        // heading's position is used directly as a place in the picture.
        for (int y = heading->y(); y < heading->y() + heading->height(); ++y)
            for (int x = 0; x < form1.width(); ++x)
                if (shown.pixel(x, y) != bare.pixel(x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        QVERIFY2(right >= left, qPrintable(heading->text() + QStringLiteral(" draws nothing")));
        // right is the last pixel drawn and not the one after it, hence the + 1: pixels 10 to 19
        // have their middle at 15.
        const qreal middle = (left + right + 1) / 2.0;
        const qreal fieldMiddle = field->x() + field->width() / 2.0;
        // The tolerance leaves room for placement in whole pixels: a field 21 px wide at x = 5 has
        // its middle at 15.5, where no heading with an even width can be exactly.
        QVERIFY2(qAbs(middle - fieldMiddle) <= 1.5,
            qPrintable(QStringLiteral("\"%1\" has its middle at %2, its field at %3")
                           .arg(heading->text())
                           .arg(middle)
                           .arg(fieldMiddle)));
    }
}

void TestTranslations::folderErrorsAreShownTranslatedAndWrittenInEnglish_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("answers");
    QTest::addColumn<QString>("reason");
    // Each language gets two rows: the folder is missing, or it exists but does not answer.
    for (const char* language : { "de", "fr", "es" }) {
        QTest::addRow("%s, missing", language) << language << true << "No such file or directory";
        QTest::addRow("%s, not answering", language) << language << false << "it does not answer";
    }
}

// The box speaks the user's language; standard error stays English, as a log read by
// others (and searched for) needs.
void TestTranslations::folderErrorsAreShownTranslatedAndWrittenInEnglish()
{
    QFETCH(QString, language);
    QFETCH(bool, answers);
    QFETCH(QString, reason);
    const QString folder = m_config->dir() + QStringLiteral("/absent");
    // Here the folder is created, so that a missing folder cannot be the cause of the error.
    if (!answers) {
        QVERIFY(QDir().mkpath(folder));
        (*m_platform)->silentPaths << folder;
    }
    QVERIFY(!installTranslations({ language }).isEmpty());
    DirectoryListBox list;
    // The error raised inside ends up in the platform's records, where both the line and the box
    // are read below.
    runReported([&] { list.setDirectory(folder); });
    // Compares the whole list, so a second line for the same error would fail as well.
    QCOMPARE((*m_platform)->errorLines,
        QStringList { QStringLiteral("Cannot open the directory \"%1\": %2").arg(folder, reason) });
    // The system's reason as the C library gives it in the user's locale.
    const QString shownReason = answers
        ? QString::fromLocal8Bit(std::strerror(ENOENT))
        : QCoreApplication::translate("DirectoryListBox", "it does not answer");
    // value(0) gives an empty text when no box was shown, so the comparison fails instead of
    // reading past the end.
    const QString shown = (*m_platform)->errors.value(0);
    QCOMPARE(shown,
        QCoreApplication::translate("DirectoryListBox", "Cannot open the directory \"%1\": %2")
            .arg(folder, shownReason));
    // translate() returns its source text when it finds no entry; both sides above would then be
    // the same English, and only this check would notice.
    QVERIFY2(!shown.startsWith(QLatin1String("Cannot open")), qPrintable(shown));
}

void TestTranslations::aSilentSkinFolderIsShownTranslatedAndWrittenInEnglish()
{
    const QString folder = m_config->dir() + QStringLiteral("/skin");
    QVERIFY(QDir().mkpath(folder));
    (*m_platform)->silentPaths << folder;
    // Stored before TForm1 is built, since the window is expected to meet the silent folder on its
    // own.
    m_config->writeStore("[Options]\nskindir=\"" + folder.toUtf8() + "\"\n");
    QVERIFY(!installTranslations({ "fr" }).isEmpty());
    TForm1 form1;
    // Delivers what was queued while the window was built, as no event loop runs here.
    QCoreApplication::sendPostedEvents();
    // One text serves both as the English line and as the lookup key, so it must match the entry
    // in the "Appearance" context letter by letter.
    const char* const text = "The skin directory \"%1\" does not answer; the built-in pictures are shown";
    const QString english = QString::fromLatin1(text).arg(folder);
    QCOMPARE((*m_platform)->errorLines, QStringList { english });
    QCOMPARE(
        (*m_platform)->errors, QStringList { QCoreApplication::translate("Appearance", text).arg(folder) });
    // Rules out the case where the lookup found nothing and both texts are English.
    QVERIFY((*m_platform)->errors.first() != english);
}

void TestTranslations::aLaunchFailureIsToldInTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("kind");
    for (const char* language : { "de", "fr", "es" })
        for (const char* kind : { "missing", "no directory", "not a program" })
            QTest::addRow("%s, %s", language, kind) << language << kind;
}

// The notification of a launch that opened nothing is wholly in the user's language; the
// line on standard error (the failure's text) stays English.
void TestTranslations::aLaunchFailureIsToldInTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, kind);
    QVERIFY(!installTranslations({ language }).isEmpty());
    const QString dir = m_config->dir();
    QString file = dir + QStringLiteral("/absent");
    // An empty directory means that no working directory is asked for. An empty reason is filled
    // in after the launch, for the file that cannot be run.
    QString directory, reason;
    if (kind == QLatin1String("missing")) {
        reason = QCoreApplication::translate("ShellOpen", "no such file");
    } else if (kind == QLatin1String("no directory")) {
        // The file is absent here too, yet the expected reason names the directory, so the
        // directory has to be checked first.
        directory = dir + QStringLiteral("/gone");
        reason = QCoreApplication::translate("ShellOpen", "no such working directory \"%1\"").arg(directory);
    } else {
        // Marked executable, but neither a program nor a script.
        file = dir + QStringLiteral("/garbage");
        QFile garbage(file);
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(64, '\x01'));
        // Closed before the launch, because Linux refuses to run a file that is still open for
        // writing.
        garbage.close();
        // Without the right to execute, the start would fail for lack of permission and not for
        // the file's format.
        QVERIFY(garbage.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QString failure;
    // The parameters are a pair of quotes with nothing between them, the form quotedParameters()
    // gives to an empty text.
    QVERIFY(!shellOpen(file, QStringLiteral("\"\""), directory, &failure));
    // The failure text must be English although a language is installed.
    QVERIFY2(failure.startsWith(QLatin1String("cannot open \"")), qPrintable(failure));
    if (reason.isEmpty())
        reason = QCoreApplication::translate("ShellOpen", "cannot start: %1")
                     .arg(QString::fromLocal8Bit(std::strerror(ENOEXEC)));
    // The notification is given the English failure text, and its body must nonetheless come out
    // in the user's language.
    const Notification notification = launchFailureNotification(file, QStringLiteral("\"\""), failure);
    const QString shown
        = QCoreApplication::translate("ShellOpen", "cannot open \"%1\": %2").arg(file, reason);
    // The body has the file on its first line and the translated message on the second.
    QCOMPARE(notification.body, file + QLatin1Char('\n') + shown);
    // Fails when the translation is missing, a case in which the comparison above would match
    // English with English.
    QVERIFY2(!shown.startsWith(QLatin1String("cannot")), qPrintable(shown));
}

void TestTranslations::aTextWithoutTranslationStaysEnglish()
{
    // The result names the translation that was chosen, here "de".
    QCOMPARE(installTranslations({ "de" }), QStringLiteral("de"));
    QCOMPARE(QCoreApplication::translate("TForm4", "Options"), QStringLiteral("Optionen"));
    QCOMPARE(QCoreApplication::translate("TForm4", "A text nobody translated"),
        QStringLiteral("A text nobody translated"));
    // The lookup goes by context as well as text: "Options" is translated in TForm4 but not in a
    // context the file does not know.
    QCOMPARE(QCoreApplication::translate("NoSuchContext", "Options"), QStringLiteral("Options"));
}

void TestTranslations::standardButtonsFollowTheLanguage()
{
    // The texts of standard buttons come from Qt's own file, which is packaged separately. Without
    // it the test is skipped and not failed.
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm")))
        QSKIP("Qt's own translations (qt6-translations-l10n) are not installed");
    // Built and read before the language is installed, to have the untranslated text to compare
    // with.
    QMessageBox english(QMessageBox::Critical, {}, {}, QMessageBox::Cancel);
    const QString cancel = english.button(QMessageBox::Cancel)->text();
    installTranslations({ "de_DE" });
    QMessageBox german(QMessageBox::Critical, {}, {}, QMessageBox::Cancel);
    // The & that marks a shortcut key is removed, so the check does not depend on where it stands
    // or whether there is one.
    QCOMPARE(
        german.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Abbrechen"));
    QVERIFY(german.button(QMessageBox::Cancel)->text() != cancel);
}

// Written out so that initApplication() runs after the QApplication exists and before the first
// window is built. The result of qExec() becomes the exit code, which is not zero when a test
// fails.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    initApplication();
    TestTranslations test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_translations.moc"

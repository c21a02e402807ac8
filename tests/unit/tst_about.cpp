// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "support/RecordingPlatform.h"
#include "support/TempConfig.h"

#include "about/AboutBox.h"
#include "about/AboutPanel.h"
#include "about/RUrllabel.h"
#include "app/Unit1.h"
#include "options/Unit4.h"
#include "platform/widgets/ImageControl.h"
#include "platform/widgets/LabelControl.h"

#include <memory>
#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

// The About panel, the About window and the About command.
class TestAbout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void panelLayout_data();
    void panelLayout();
    void panelTexts();
    void panelLinkWritesAMail();
    void twoPanelsHaveTheirOwnLinks();
    void aboutBoxLayout();
    void twoCommandsGiveOneWindow();
    void closingKeepsTheApplication_data();
    void closingKeepsTheApplication();
    void windowEndsWithTheApplication();
    void optionsPageHasItsOwnPanel();
    void clockWindowRunsTheCommand_data();
    void clockWindowRunsTheCommand();
    void trayMenuCommandLeavesTheWindowHidden();

private:
    // Runs the message loop until something ends it or the guard does (1).
    static int runApplication(int guardMs);
    // Hidden windows count too, so a second window that was made but never shown is still found.
    static QList<TAboutBox*> aboutWindows();

    // Made anew for each test function and data row, so the launches and messages counted belong
    // to that run alone.
    std::unique_ptr<ScopedRecordingPlatform> m_platform;
};

void TestAbout::init()
{
    m_platform = std::make_unique<ScopedRecordingPlatform>();
}

// The About window is only hidden when it is closed, so it is deleted here to keep it from the
// next test; where no test showed it, the pointer is null and the delete does nothing. The check
// expects the deletion itself to clear AboutBox, as nothing here assigns to it. The platform goes
// last, so the window never outlives it.
void TestAbout::cleanup()
{
    delete AboutBox;
    QVERIFY(!AboutBox);
    m_platform.reset();
}

// Returns the code given to exit(). The guard's 1 is kept apart from the codes the tests use (0, 2
// and 3), so a loop that nothing ended shows up as a failure instead of hanging the run.
int TestAbout::runApplication(int guardMs)
{
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(guardMs);
    return QCoreApplication::exec();
}

QList<TAboutBox*> TestAbout::aboutWindows()
{
    QList<TAboutBox*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<TAboutBox*>(widget))
            windows << box;
    }
    return windows;
}

void TestAbout::panelLayout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QSize>("size");

    // An empty size: the control sizes itself to its text.
    QTest::newRow("ProgramIcon") << "ProgramIcon" << QPoint(10, 10) << QSize(63, 55);
    QTest::newRow("ProductName") << "ProductName" << QPoint(88, 16) << QSize();
    QTest::newRow("Version") << "Version" << QPoint(88, 40) << QSize();
    QTest::newRow("Copyright") << "Copyright" << QPoint(8, 80) << QSize();
    QTest::newRow("Comments") << "Comments" << QPoint(8, 104) << QSize(238, 26);
    QTest::newRow("RUrllabel1") << "RUrllabel1" << QPoint(8, 136) << QSize();
}

void TestAbout::panelLayout()
{
    QFETCH(QString, name);
    QFETCH(QPoint, position);
    QFETCH(QSize, size);

    TAboutBox box;
    AboutPanel* panel = box.Panel1;
    QCOMPARE(panel->geometry(), QRect(8, 8, 281, 161));
    QCOMPARE(panel->frameShape(), QFrame::Box);
    QCOMPARE(panel->frameShadow(), QFrame::Sunken);
    // A sunken box frame is twice the line width plus the middle width thick, here 2 * 1 + 0 = 2
    // pixels a side; contentsRect() below leaves that out.
    QCOMPARE(panel->lineWidth(), 1);
    QCOMPARE(panel->midLineWidth(), 0);

    // The search by object name also goes into nested widgets, hence the separate check that the
    // panel is the direct parent.
    auto* control = panel->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget(), panel);
    QCOMPARE(control->pos(), position);
    // A default QSize is -1 by -1 and so not valid, which picks the other branch: the expected
    // size is then the label's own hint, since text widths depend on the fonts installed.
    if (size.isValid()) {
        QCOMPARE(control->size(), size);
    } else {
        auto* label = qobject_cast<QLabel*>(control);
        QVERIFY(label);
        QCOMPARE(control->size(), label->sizeHint());
    }
    // Every control lies inside the panel's bevels.
    QVERIFY2(panel->contentsRect().contains(control->geometry()), qPrintable(name));
}

void TestAbout::panelTexts()
{
    TAboutBox box;
    AboutPanel* panel = box.Panel1;
    QCOMPARE(panel->ProductName->text(), QStringLiteral("Solvane"));
    QCOMPARE(panel->Version->text(), QStringLiteral("Version 0.1 Beta"));
    QVERIFY(!panel->Copyright->text().isEmpty());
    QVERIFY(!panel->RUrllabel1->text().isEmpty());

    // The clock picture, 50 by 50, stretched over its box.
    QCOMPARE(panel->ProgramIcon->picture().size(), QSize(50, 50));
    // The 50 by 50 picture has to fill a box of 63 by 55, so its proportions change.
    QVERIFY(panel->ProgramIcon->stretch());

    // The labels use the window's font, 11 pixels high; the author line is one line, the
    // comment wraps onto two lines within its width.
    QCOMPARE(panel->Copyright->font().pixelSize(), 11);
    const QFontMetrics metrics(panel->Comments->font());
    QVERIFY(panel->Comments->wordWrap());
    QVERIFY(!panel->Copyright->wordWrap());
    // On one line the text is wider than the label. Without this, the two-line limit below would
    // also hold for a text that never wraps.
    QVERIFY(metrics.horizontalAdvance(panel->Comments->text()) > 238);
    QVERIFY2(panel->Comments->heightForWidth(238) <= 2 * metrics.lineSpacing(),
        qPrintable(QString::number(panel->Comments->heightForWidth(238))));
    // x + width is the first pixel after the label while right() is the last one inside the panel,
    // so this asks for at least one pixel to spare.
    QVERIFY(panel->Copyright->x() + panel->Copyright->width() <= panel->contentsRect().right());
}

void TestAbout::panelLinkWritesAMail()
{
    TAboutBox box;
    TRUrllabel* link = box.Panel1->RUrllabel1;
    QCOMPARE(link->UrlType(), TRUrllabel::Mail);
    QVERIFY(link->URL().endsWith(QStringLiteral("@example.org")));
    // The subject is empty, yet the address launched below still ends in "?Subject=".
    QCOMPARE(link->MailSubject(), QString());
    QVERIFY(link->DetectMouse());
    QCOMPARE(link->ActiveColor(), QColor(255, 0, 0));
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(link->font().pixelSize(), 11);
    QVERIFY(link->font().underline());
    QCOMPARE(link->fontColor(), QColor(0, 0, 255));
    // Building the panel shows no message: the layout stores no subject for the link.
    QVERIFY((*m_platform)->messages.isEmpty());

    const QPointF inside(2, 2);
    // The event wants the same point in the coordinates of the link, its window and the screen. It
    // is sent straight to the link, so the test needs neither a shown window nor a real pointer.
    QEnterEvent enter(inside, link->mapTo(link->window(), inside), link->mapToGlobal(inside));
    QCoreApplication::sendEvent(link, &enter);
    QCOMPARE(link->fontColor(), QColor(255, 0, 0));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(link, &leave);
    QCOMPARE(link->fontColor(), QColor(0, 0, 255));

    QTest::mouseClick(link, Qt::LeftButton);
    // The count is checked first because a failed comparison leaves the function, before
    // launches[0] could be read from an empty list.
    QCOMPARE((*m_platform)->launches.size(), 1);
    QCOMPARE((*m_platform)->launches[0].file,
        QStringLiteral("mailto:") + link->URL() + QStringLiteral("?Subject="));
}

void TestAbout::twoPanelsHaveTheirOwnLinks()
{
    // The page owns both panels and deletes them when it goes out of scope.
    QWidget page;
    auto* first = new AboutPanel(&page);
    auto* second = new AboutPanel(&page);
    QVERIFY(first->RUrllabel1 != second->RUrllabel1);
    QCOMPARE(first->RUrllabel1->URL(), second->RUrllabel1->URL());
    QCOMPARE(first->Comments->text(), second->Comments->text());

    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(first->RUrllabel1, &enter);
    QCOMPARE(first->RUrllabel1->fontColor(), QColor(255, 0, 0));
    QCOMPARE(second->RUrllabel1->fontColor(), QColor(0, 0, 255));
    // The second link is clicked while the first is still in its hover state; a single launch
    // shows that the click reached one link only.
    QTest::mouseClick(second->RUrllabel1, Qt::LeftButton);
    QCOMPARE((*m_platform)->launches.size(), 1);
}

void TestAbout::aboutBoxLayout()
{
    TAboutBox box;
    QCOMPARE(box.windowTitle(), QStringLiteral("About"));
    QCOMPARE(box.size(), QSize(298, 213));
    // Minimum and maximum equal to the size mean that the user cannot resize the window.
    QCOMPARE(box.minimumSize(), QSize(298, 213));
    QCOMPARE(box.maximumSize(), QSize(298, 213));
    const Qt::WindowFlags flags = box.windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags
        & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint)));
    QCOMPARE(box.font().pixelSize(), 11);

    // Centred across the window: (298 - 75) / 2 = 111.5, cut to 111. The panel above ends at 8 +
    // 161 = 169, which leaves 11 pixels down to the button.
    QCOMPARE(box.OKButton->geometry(), QRect(111, 180, 75, 25));
    QCOMPARE(box.OKButton->text(), QStringLiteral("OK"));
    QVERIFY(box.OKButton->isDefault());
    // The panel comes first in the tab order, then the button.
    const QList<QWidget*> children = box.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(children.indexOf(box.Panel1), 0);
    QCOMPARE(children.indexOf(box.OKButton), 1);
}

void TestAbout::twoCommandsGiveOneWindow()
{
    QVERIFY(!AboutBox);
    QVERIFY(aboutWindows().isEmpty());
    showAboutBox();
    TAboutBox* first = AboutBox;
    QVERIFY(first);
    QVERIFY(first->isVisible());
    QVERIFY(!first->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);

    // The command must also bring back a minimized window, not just find that it exists.
    first->setWindowState(Qt::WindowMinimized);
    showAboutBox();
    QCOMPARE(AboutBox, first);
    // Looks at the real top-level windows, since AboutBox alone would not reveal a second one.
    QCOMPARE(aboutWindows(), QList<TAboutBox*> { first });
    QVERIFY(!(first->windowState() & Qt::WindowMinimized));

    // OK hides the window without deleting it, so the pointer stays valid and the next command
    // shows the same object.
    first->OKButton->click();
    QVERIFY(!first->isVisible());
    QCOMPARE(AboutBox, first);

    showAboutBox();
    QCOMPARE(AboutBox, first);
    QVERIFY(first->isVisible());
    QCOMPARE(first->Panel1->ProductName->text(), QStringLiteral("Solvane"));
    QCOMPARE(aboutWindows().size(), 1);
}

void TestAbout::closingKeepsTheApplication_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("OK button") << "ok";
    QTest::newRow("Enter key") << "enter";
    QTest::newRow("close box") << "close";
}

// With only the About window shown, closing it is a close of the last window: the
// message loop must go on running, and the next command shows the window again.
void TestAbout::closingKeepsTheApplication()
{
    QFETCH(QString, how);
    // With this setting off, the loop would go on after any close and the test would prove
    // nothing.
    QVERIFY(QGuiApplication::quitOnLastWindowClosed());
    showAboutBox();
    QVERIFY(AboutBox->isVisible());

    // A zero timer fires once the loop runs, so the close happens inside exec(), where a quit
    // would take effect. The text is captured by value.
    QTimer::singleShot(0, [how] {
        if (how == QLatin1String("ok"))
            QTest::mouseClick(AboutBox->OKButton, Qt::LeftButton);
        else if (how == QLatin1String("enter"))
            QTest::keyClick(AboutBox, Qt::Key_Return);
        else
            AboutBox->close();
    });
    // Still running 200 ms later, with the window hidden but kept; the command shows it again.
    QTimer::singleShot(200, [] {
        // Both values are taken before showAboutBox() makes the window visible again. Exit code 3
        // means that it was hidden, kept and shown once more, 2 that one of these failed. Had the
        // close ended the application, the loop would have returned before this timer fired, with
        // a code other than 3.
        const bool closed = AboutBox && !AboutBox->isVisible();
        TAboutBox* before = AboutBox;
        showAboutBox();
        QCoreApplication::exit(closed && AboutBox == before && AboutBox->isVisible() ? 3 : 2);
    });
    QCOMPARE(runApplication(5000), 3);
}

void TestAbout::windowEndsWithTheApplication()
{
    showAboutBox();
    // Follows the object itself, so the test fails if only the global pointer is cleared and the
    // window lives on.
    QPointer<TAboutBox> box = AboutBox;
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCOMPARE(runApplication(5000), 0);
    QVERIFY(!box);
    QVERIFY(!AboutBox);
}

// The Options dialog's About page holds a panel of its own, 16 pixels from the top of the
// page, with the same content and a mail link that works apart from the About window's.
void TestAbout::optionsPageHasItsOwnPanel()
{
    // Declared before the forms and so destroyed after them: the temporary settings directory is
    // there for as long as they live.
    TempConfig config;
    QVERIFY(config.isValid());
    TForm1 form1;
    // form4 is handed the address of form1's schedule, so form1 has to be declared first and
    // outlive it.
    TForm4 form4({ form1.appearanceTargets(), &form1.schedule() });
    // The panel is fetched and checked only after this call.
    form4.ensureBuilt();
    AboutPanel* page = form4.Panel1;
    QVERIFY(page);
    QCOMPARE(page->parentWidget(), form4.TabSheet3);
    QCOMPARE(page->geometry(), QRect(8, 16, 281, 161));

    showAboutBox();
    AboutPanel* window = AboutBox->Panel1;
    QVERIFY(page->RUrllabel1 != window->RUrllabel1);
    // Compares the labels by object name; the picture is not in the list. Equal geometry here is
    // relative to each panel, so the panels' different places, 16 and 8 pixels from the top, do
    // not matter.
    for (const char* name : { "ProductName", "Version", "Copyright", "Comments", "RUrllabel1" }) {
        auto* inPage = page->findChild<QLabel*>(QLatin1String(name));
        auto* inWindow = window->findChild<QLabel*>(QLatin1String(name));
        QVERIFY2(inPage && inWindow, name);
        QCOMPARE(inPage->text(), inWindow->text());
        QCOMPARE(inPage->geometry(), inWindow->geometry());
    }
    QCOMPARE(page->RUrllabel1->URL(), window->RUrllabel1->URL());

    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    // Hovers over the page's link only; the window's link must keep its blue.
    QCoreApplication::sendEvent(page->RUrllabel1, &enter);
    QCOMPARE(page->RUrllabel1->fontColor(), QColor(255, 0, 0));
    QCOMPARE(window->RUrllabel1->fontColor(), QColor(0, 0, 255));
    QTest::mouseClick(page->RUrllabel1, Qt::LeftButton);
    QTest::mouseClick(window->RUrllabel1, Qt::LeftButton);
    QCOMPARE((*m_platform)->launches.size(), 2);
    // Each link makes its own launch, and both give the same address.
    QCOMPARE((*m_platform)->launches[0].file, (*m_platform)->launches[1].file);
    QVERIFY((*m_platform)->launches[0].file.startsWith(QStringLiteral("mailto:")));
}

void TestAbout::clockWindowRunsTheCommand_data()
{
    // Where the double click lands, in the clock window's coordinates, and whether the About
    // window should follow: on the bare background it does, on the header, the time field and the
    // caption it does not.
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("shows");

    QTest::newRow("background") << QPoint(20, 70) << true;
    QTest::newRow("background, lower left") << QPoint(4, 140) << true;
    QTest::newRow("header") << QPoint(100, 8) << false;
    QTest::newRow("time field") << QPoint(88, 50) << false;
    QTest::newRow("Time caption") << QPoint(85, 30) << false;
}

// A double click on the clock window, through its window as the pointer gives it.
void TestAbout::clockWindowRunsTheCommand()
{
    QFETCH(QPoint, at);
    QFETCH(bool, shows);
    TempConfig config;
    QVERIFY(config.isValid());
    TForm1 form1;
    form1.move(100, 100);
    form1.show();
    // The window must be on screen before pointer events are sent through its handle.
    QVERIFY(QTest::qWaitForWindowExposed(&form1));

    // Sent to the window handle, not to the form, so Qt itself finds the control under the point.
    // Sent to the form directly, a click at (88, 50) would skip the time field and the row would
    // test nothing.
    QTest::mouseDClick(form1.windowHandle(), Qt::LeftButton, {}, at);
    QCOMPARE(AboutBox != nullptr, shows);
    if (shows) {
        QVERIFY(AboutBox->isVisible());
        // A second double click must reuse the window that is already open.
        QTest::mouseDClick(form1.windowHandle(), Qt::LeftButton, {}, at);
        QCOMPARE(aboutWindows().size(), 1);
    }
    // Whichever spot was hit, the clock stays shown and open.
    QVERIFY(form1.isVisible() && !form1.isClosed());
}

void TestAbout::trayMenuCommandLeavesTheWindowHidden()
{
    TempConfig config;
    QVERIFY(config.isValid());
    TForm1 form1;
    form1.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form1));
    // The hide picture.
    QTest::mouseClick(form1.windowHandle(), Qt::LeftButton, {}, QPoint(147, 9));
    QVERIFY(!form1.isVisible());
    QVERIFY(form1.TrayIconData->isVisible());

    // Triggers the action directly, without opening the tray menu.
    form1.About1->trigger();
    QVERIFY(AboutBox && AboutBox->isVisible());
    // Showing the About window must not bring back the clock window the user hid.
    QVERIFY(!form1.isVisible());
    QVERIFY(form1.TrayIconData->isVisible());
    // The clock is hidden, so this closes the last visible window. The clock must still count as
    // open, and its tray icon must stay, as it did while the About window was up.
    AboutBox->OKButton->click();
    QVERIFY(!AboutBox->isVisible());
    QVERIFY(!form1.isVisible() && !form1.isClosed());
    QVERIFY(form1.TrayIconData->isVisible());
}

QTEST_MAIN(TestAbout)
#include "tst_about.moc"

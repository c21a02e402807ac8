// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "support/RecordingPlatform.h"
#include "support/StoreRoom.h"

#include "about/AboutBox.h"
#include "app/Unit1.h"
#include "options/Unit4.h"
#include "platform/Application.h"
#include "platform/store/RegIniFile.h"
#include "platform/widgets/GroupBoxControl.h"
#include "platform/widgets/ImageControl.h"
#include "platform/widgets/LabelControl.h"
#include "settings/Settings.h"

#include <memory>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTreeWidget>

// The windows without a mouse and through assistive technology: the Options dialog's
// focus chain and tree keys, the colour boxes' typed text, the group boxes' frames, the
// clock window's keyboard fields, and every control's accessible name, role and action.
class TestKeyboard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void dialogStartsOnTheTree();
    void tabGoesThroughThePage_data();
    void tabGoesThroughThePage();
    void treeKeysChooseAPage();
    void colourBoxesKeepWhatIsTyped_data();
    void colourBoxesKeepWhatIsTyped();
    void groupBoxFrameRunsThroughItsCaption_data();
    void groupBoxFrameRunsThroughItsCaption();
    void clockWindowFromTheKeyboard();
    void focusFrameFollowsTheKeyboard_data();
    void focusFrameFollowsTheKeyboard();
    void everyControlIsNamed_data();
    void everyControlIsNamed();
    void pressActionActs();
    void windowsReadByTheirRoles_data();
    void windowsReadByTheirRoles();
    void spinnerArrowsAreNamed();
    void treeNodeActionShowsItsPage();
    void mailLinkFromTheKeyboard_data();
    void mailLinkFromTheKeyboard();
    void everyWindowCarriesTheIcon();

private:
    void createWindows();
    void showDialog();
    QString storedValue(const QString& key) const;

    std::unique_ptr<StoreRoom> m_room;
    std::unique_ptr<ScopedRecordingPlatform> m_platform;
    std::unique_ptr<TForm1> m_form1;
    std::unique_ptr<TForm4> m_form4;
};

void TestKeyboard::init()
{
    m_room = std::make_unique<StoreRoom>(SettingsTable::StoreName);
    m_platform = std::make_unique<ScopedRecordingPlatform>();
    (*m_platform)->now = QDateTime(QDate(2026, 12, 18), QTime(12, 0, 0));
    createWindows();
}

void TestKeyboard::cleanup()
{
    m_form4.reset();
    m_form1.reset();
    m_platform.reset();
    m_room.reset();
}

void TestKeyboard::createWindows()
{
    m_form1 = std::make_unique<TForm1>();
    m_form4 = std::make_unique<TForm4>(OptionsTargets { m_form1->appearanceTargets(), &m_form1->schedule() });
}

void TestKeyboard::showDialog()
{
    m_form4->show();
    m_form4->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form4.get()));
}

QString TestKeyboard::storedValue(const QString& key) const
{
    return m_room->read(QStringLiteral("Options"), key, QStringLiteral("<missing>"));
}

void TestKeyboard::dialogStartsOnTheTree()
{
    showDialog();
    QCOMPARE(QApplication::focusWidget(), m_form4->TreeView1);
}

void TestKeyboard::tabGoesThroughThePage_data()
{
    QTest::addColumn<int>("node");
    QTest::addColumn<QStringList>("stops");
    QTest::newRow("General & Time") << 0
                                    << QStringList { "TreeView1", "Button1", "Edit1", "Edit2", "ComboBox1",
                                           "ComboBox2", "DirectoryListBox2", "DriveComboBox2" };
    QTest::newRow("Program") << 1
                             << QStringList { "TreeView1", "Button1", "DirectoryListBox1", "FileListBox1",
                                    "DriveComboBox1", "Edit3", "Edit4", "FilterComboBox1" };
    QTest::newRow("About") << 2 << QStringList { "TreeView1", "Button1", "RUrllabel1" };
}

// Tab from the tree visits the page's controls in the layout's order, no invisible one,
// and comes back to the tree; Shift+Tab goes the same way back.
void TestKeyboard::tabGoesThroughThePage()
{
    QFETCH(int, node);
    QFETCH(QStringList, stops);
    showDialog();
    QTreeWidget* tree = m_form4->TreeView1;
    tree->setCurrentItem(tree->topLevelItem(node));
    QTest::keyClick(tree, Qt::Key_Return);
    QStringList forward;
    for (int i = 0; i < stops.size(); ++i) {
        forward << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(forward, stops);
    QCOMPARE(QApplication::focusWidget(), tree);
    QStringList backward;
    for (int i = 0; i < stops.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        backward.prepend(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(backward, stops);
}

// Enter and Space show the selected node's page, as a double click does; the arrow keys
// move the selection and show no other page.
void TestKeyboard::treeKeysChooseAPage()
{
    showDialog();
    TForm4& f = *m_form4;
    QTreeWidget* tree = f.TreeView1;
    tree->setCurrentItem(tree->topLevelItem(0));
    QTest::keyClick(tree, Qt::Key_Down);
    QVERIFY(tree->topLevelItem(1)->isSelected());
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheet1);
    QTest::keyClick(tree, Qt::Key_Return);
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheet2);
    QVERIFY(f.TabSheet2->isVisible() && !f.TabSheet1->isVisible());
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheet2);
    QTest::keyClick(tree, Qt::Key_Space);
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheet3);
    QTest::keyClick(tree, Qt::Key_Up);
    QTest::keyClick(tree, Qt::Key_Up);
    QTest::keyClick(tree, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheet1);
}

void TestKeyboard::colourBoxesKeepWhatIsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("start of Black") << "bl";
    QTest::newRow("start of Gray, and of Green") << "Gr";
    QTest::newRow("a name in another case") << "lime";
    QTest::newRow("no name") << "Sky";
}

// The close stores the text as typed, also after Enter; the list gains no item.
void TestKeyboard::colourBoxesKeepWhatIsTyped()
{
    QFETCH(QString, typed);
    showDialog();
    TForm4& f = *m_form4;
    for (QComboBox* box : { f.ComboBox1, f.ComboBox2 }) {
        box->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClicks(box, typed);
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(box->currentText(), typed);
        QCOMPARE(box->count(), 16);
    }
    // A text that names no colour keeps the dialog open after it is stored.
    f.close();
    QCOMPARE(storedValue(QStringLiteral("TextColor")), typed);
    QCOMPARE(storedValue(QStringLiteral("BackColor")), typed);

    // Choosing from the list still gives the item.
    showDialog();
    f.ComboBox1->setCurrentIndex(f.ComboBox1->findText(QStringLiteral("Gray")));
    f.ComboBox2->setCurrentIndex(f.ComboBox2->findText(QStringLiteral("Navy")));
    QVERIFY(f.close());
    QCOMPARE(storedValue(QStringLiteral("TextColor")), QStringLiteral("Gray"));
    QCOMPARE(storedValue(QStringLiteral("BackColor")), QStringLiteral("Navy"));
}

void TestKeyboard::groupBoxFrameRunsThroughItsCaption_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<qreal>("scale");
    QTest::newRow("Start Time") << "GroupBox3" << 1.0;
    QTest::newRow("General") << "GroupBox4" << 1.0;
    QTest::newRow("Start Time at 200 %") << "GroupBox3" << 2.0;
    QTest::newRow("General at 200 %") << "GroupBox4" << 2.0;
}

// The frame's top line lies half the caption's height below the box's top, and every
// control of the box lies below it, inside the frame.
void TestKeyboard::groupBoxFrameRunsThroughItsCaption()
{
    QFETCH(QString, box);
    QFETCH(qreal, scale);
    showDialog();
    auto* group = m_form4->findChild<GroupBoxControl*>(box);
    QVERIFY(group);
    QImage picture(group->size() * scale, QImage::Format_RGB32);
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::magenta);
    group->render(&picture);
    const QRgb shadow = group->palette().color(QPalette::Dark).rgb();
    // The first row of the frame's colour, in a column right of the caption.
    const int column = int((group->width() - 4) * scale);
    int line = -1;
    for (int y = 0; y < picture.height() && line < 0; ++y)
        if (picture.pixel(column, y) == shadow)
            line = y;
    QVERIFY2(line >= 0, "no frame line");
    const qreal expected = group->fontMetrics().height() / 2.0;
    QVERIFY2(qAbs(line / scale - expected) <= 1.0,
        qPrintable(QStringLiteral("frame at %1, caption middle at %2").arg(line / scale).arg(expected)));
    for (QWidget* control : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        QVERIFY2(control->y() > line / scale + 1 && group->rect().contains(control->geometry()),
            qPrintable(control->objectName()));
}

// The clock window takes the focus on its start time; Tab goes to the program line and
// the two pictures; Enter on either field shows the Options dialog.
void TestKeyboard::clockWindowFromTheKeyboard()
{
    TForm1& w = *m_form1;
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(QApplication::focusWidget(), w.Start);
    QStringList stops;
    for (int i = 0; i < 4; ++i) {
        stops << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(stops, QStringList({ "Start", "Prog", "Image2", "Image3" }));
    QCOMPARE(QApplication::focusWidget(), w.Start);

    QTest::keyClick(w.Start, Qt::Key_Return);
    QVERIFY(m_form4->isVisible());
    m_form4->hide();
    QTest::keyClick(w.Prog, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(m_form4->isVisible());
    // Other keys do nothing; Time takes no focus.
    m_form4->hide();
    QTest::keyClick(w.Start, Qt::Key_A);
    QVERIFY(!m_form4->isVisible());
    QCOMPARE(w.Time->focusPolicy(), Qt::NoFocus);
}

void TestKeyboard::focusFrameFollowsTheKeyboard_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focused");
    QTest::newRow("Tab to the program line") << "Start" << int(Qt::Key_Tab) << "Prog";
    QTest::newRow("Shift+Tab to the close picture") << "Start" << int(Qt::Key_Backtab) << "Image3";
    QTest::newRow("an arrow on the start time") << "Start" << int(Qt::Key_Down) << "Start";
    QTest::newRow("Tab to the hide picture") << "Prog" << int(Qt::Key_Tab) << "Image2";
}

// Nothing shows the focus until the keyboard is used: then the focused control, and
// nothing else, gains a dotted frame (a field's in its text colour); a mouse click takes
// it away again, leaving the window as it was.
void TestKeyboard::focusFrameFollowsTheKeyboard()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, focused);
    TForm1& w = *m_form1;
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Focus moved without keys shows no frame.
    w.findChild<QWidget*>(from)->setFocus();
    const QImage before = w.grab().toImage();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
        key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    QWidget* control = QApplication::focusWidget();
    QCOMPARE(control->objectName(), focused);
    const QImage framed = w.grab().toImage();
    const QRect place = control->geometry();
    QVERIFY2(framed.copy(place) != before.copy(place), "no focus frame");
    // Only the control's own edge changed.
    QImage outside = framed;
    QImage outsideBefore = before;
    for (QImage* image : { &outside, &outsideBefore })
        QPainter(image).fillRect(place, Qt::magenta);
    QVERIFY(outside == outsideBefore);
    if (auto* label = qobject_cast<LabelControl*>(control))
        QCOMPARE(framed.pixelColor(place.topLeft()), label->fontColor());
    QCOMPARE(framed.pixelColor(place.center()), before.pixelColor(place.center()));

    QTest::mouseClick(w.Time, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), control);
    QVERIFY2(w.grab().toImage() == before, "the frame stayed after a click");
}

void TestKeyboard::everyControlIsNamed_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("acts");
    const auto row = [](const char* window, const char* control, const char* name, QAccessible::Role role,
                         bool acts = false) {
        QTest::newRow(control) << window << control << name << int(role) << acts;
    };
    row("Form4", "Edit2", "Start hour", QAccessible::EditableText);
    row("Form4", "Edit1", "Start minute", QAccessible::EditableText);
    row("Form4", "ComboBox1", "Text colour", QAccessible::ComboBox);
    row("Form4", "ComboBox2", "Background colour", QAccessible::ComboBox);
    row("Form4", "DirectoryListBox2", "Skin directory", QAccessible::List);
    row("Form4", "DirectoryListBox1", "Program directory", QAccessible::List);
    row("Form4", "FileListBox1", "Program file list", QAccessible::List);
    row("Form4", "Edit3", "File", QAccessible::EditableText);
    row("Form4", "Edit4", "Parameters", QAccessible::EditableText);
    row("Form4", "DriveComboBox1", "Drive", QAccessible::ComboBox);
    row("Form4", "DriveComboBox2", "Drive", QAccessible::ComboBox);
    row("Form4", "FilterComboBox1", "File type", QAccessible::ComboBox);
    row("Form1", "Time", "Time", QAccessible::StaticText);
    row("Form1", "Start", "Start time", QAccessible::Button, true);
    row("Form1", "Prog", "Program", QAccessible::Button, true);
    row("Form1", "Image2", "Hide to tray", QAccessible::Button, true);
    row("Form1", "Image3", "Close", QAccessible::Button, true);
    row("Form4", "RUrllabel1", "Solvane team", QAccessible::Link, true);
}

void TestKeyboard::everyControlIsNamed()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(int, role);
    QFETCH(bool, acts);
    // The dialog's controls are read without showing it.
    m_form4->ensureBuilt();
    QWidget* top = window == QLatin1String("Form1") ? static_cast<QWidget*>(m_form1.get()) : m_form4.get();
    auto* widget = top->findChild<QWidget*>(control);
    QVERIFY(widget);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(int(accessible->role()), role);
    QCOMPARE(accessible->actionInterface()
            && accessible->actionInterface()->actionNames().contains(
                QAccessibleActionInterface::pressAction()),
        acts);
    // A clock field names what it is; its caption is its description.
    if (auto* label = qobject_cast<LabelControl*>(widget); label && !label->accessibleName().isEmpty())
        QCOMPARE(accessible->text(QAccessible::Description), label->text());
}

// The press action of assistive technology does what a click does: the start time shows
// the Options dialog, the hide picture hides the window to the tray.
void TestKeyboard::pressActionActs()
{
    m_form1->show();
    const auto press = [](QWidget* widget) {
        QAccessible::queryAccessibleInterface(widget)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
    };
    press(m_form1->Start);
    QVERIFY(m_form4->isVisible());
    m_form4->hide();
    press(m_form1->Prog);
    QVERIFY(m_form4->isVisible());
    press(m_form1->Image2);
    QVERIFY(!m_form1->isVisible());
    QVERIFY(m_form1->TrayIconData->isVisible());
}

void TestKeyboard::windowsReadByTheirRoles_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("role");
    QTest::newRow("clock window") << "Form1" << int(QAccessible::Window);
    QTest::newRow("Options") << "Form4" << int(QAccessible::Dialog);
    QTest::newRow("About") << "About" << int(QAccessible::Dialog);
}

// A window is a frame or a dialog; shown, it holds its controls but not the skin's
// pictures, which are decoration; hidden, it holds nothing that could say it shows.
void TestKeyboard::windowsReadByTheirRoles()
{
    QFETCH(QString, window);
    QFETCH(int, role);
    TAboutBox about;
    QWidget* top = window == QLatin1String("Form1") ? static_cast<QWidget*>(m_form1.get())
        : window == QLatin1String("Form4")          ? static_cast<QWidget*>(m_form4.get())
                                                    : &about;
    top->show();
    QVERIFY(QTest::qWaitForWindowExposed(top));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(top);
    QCOMPARE(int(accessible->role()), role);
    QVERIFY(accessible->childCount() > 0);
    QStringList children;
    for (int i = 0; i < accessible->childCount(); ++i) {
        QAccessibleInterface* child = accessible->child(i);
        QCOMPARE(accessible->indexOfChild(child), i);
        children << child->object()->objectName();
    }
    if (window == QLatin1String("Form1"))
        QCOMPARE(children,
            QStringList({ "Time", "Image2", "Image3", "Label1", "Label2", "Start", "Label4", "Prog" }));
    top->hide();
    QCOMPARE(accessible->childCount(), 0);
    QVERIFY(!accessible->child(0));
}

void TestKeyboard::spinnerArrowsAreNamed()
{
    m_form4->ensureBuilt();
    QStringList names;
    for (QWidget* spinner :
        { static_cast<QWidget*>(m_form4->UpDown2), static_cast<QWidget*>(m_form4->UpDown1) }) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(spinner);
        for (int i = 0; i < accessible->childCount(); ++i) {
            QCOMPARE(accessible->child(i)->role(), QAccessible::Button);
            names << accessible->child(i)->text(QAccessible::Name);
        }
    }
    QCOMPARE(
        names, QStringList({ "Start hour up", "Start hour down", "Start minute up", "Start minute down" }));
}

// A node's action of assistive technology (Qt's toggle, which selects it) shows its page,
// as Enter does; the arrow keys still show none.
void TestKeyboard::treeNodeActionShowsItsPage()
{
    showDialog();
    TForm4& f = *m_form4;
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(f.TreeView1);
    const auto node = [tree](const QString& name) -> QAccessibleInterface* {
        for (int i = 0; i < tree->childCount(); ++i)
            if (tree->child(i)->text(QAccessible::Name) == name)
                return tree->child(i);
        return nullptr;
    };
    QVERIFY(node(QStringLiteral("Program")));
    const QStringList actions = node(QStringLiteral("Program"))->actionInterface()->actionNames();
    QCOMPARE(actions.value(0), QAccessibleActionInterface::toggleAction());
    node(QStringLiteral("Program"))->actionInterface()->doAction(actions.first());
    QTRY_COMPARE(f.PageControl1->currentWidget(), f.TabSheet2);
    QCOMPARE(f.TreeView1->currentItem(), f.TreeView1->topLevelItem(1));
    node(QStringLiteral("About"))->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QTRY_COMPARE(f.PageControl1->currentWidget(), f.TabSheet3);
    QTest::keyClick(f.TreeView1, Qt::Key_Up);
    QCoreApplication::processEvents();
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheet3);
}

void TestKeyboard::mailLinkFromTheKeyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

// In the About window Tab goes from OK to the mail link, whose focus shows, and Enter or
// Space opens the mail as a click does; the window stays open.
void TestKeyboard::mailLinkFromTheKeyboard()
{
    QFETCH(int, key);
    TAboutBox about;
    about.show();
    about.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&about));
    QCOMPARE(QApplication::focusWidget(), about.OKButton);
    auto* link = about.findChild<LabelControl*>(QStringLiteral("RUrllabel1"));
    const QImage unfocused = link->grab().toImage();
    QTest::keyClick(about.OKButton, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), link);
    QVERIFY2(link->grab().toImage() != unfocused, "the link shows no focus");
    QTest::keyClick(link, Qt::Key(key));
    QCOMPARE((*m_platform)->launches.size(), 1);
    QCOMPARE((*m_platform)->launches.first().file, QStringLiteral("mailto:solvane@example.org?Subject="));
    QVERIFY(about.isVisible());
}

// The About window and the boxes carry the application's icon, as the clock window and
// the Options dialog do.
void TestKeyboard::everyWindowCarriesTheIcon()
{
    const QImage icon = QImage(QStringLiteral(":/images/icon.bmp")).convertToFormat(QImage::Format_RGB32);
    // The icon's background is transparent: over that colour it is the bitmap again.
    const auto shown = [&icon](const QWidget& window) {
        QImage onBackground = icon;
        onBackground.fill(icon.pixel(0, 0));
        QPainter(&onBackground).drawImage(0, 0, window.windowIcon().pixmap(32).toImage());
        return onBackground;
    };
    TAboutBox about;
    QMessageBox box(
        QMessageBox::Critical, QStringLiteral("Solvane"), QStringLiteral("text"), QMessageBox::Ok);
    for (const QWidget* window : { static_cast<QWidget*>(m_form1.get()), static_cast<QWidget*>(m_form4.get()),
             static_cast<QWidget*>(&about), static_cast<QWidget*>(&box) })
        QVERIFY2(shown(*window) == icon, window->metaObject()->className());
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    initApplication();
    TestKeyboard test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_keyboard.moc"

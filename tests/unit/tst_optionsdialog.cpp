// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "support/RecordingPlatform.h"
#include "support/StoredLayout.h"
#include "support/StoreRoom.h"

#include "about/AboutPanel.h"
#include "app/Unit1.h"
#include "options/Unit4.h"
#include "platform/Application.h"
#include "platform/widgets/DirectoryListBox.h"
#include "platform/widgets/DriveComboBox.h"
#include "platform/widgets/FileListBox.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/LabelControl.h"
#include "platform/widgets/UpDownControl.h"
#include "settings/Schedule.h"
#include "settings/Settings.h"

#include <memory>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>
#ifdef Q_OS_LINUX
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

// The Options dialog with the clock window it writes to, on a store prepared through
// StoreRoom, with recorders in place of the shell and the error report.
class TestOptionsDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void layout();
    void freshStore();
    void loadsTheStore();
    void controlsAreBuiltAtTheFirstShow();
    void closeBeforeTheFirstShowStoresTheLoad();
    void closeWritesTheKeysInOrder();
    void startTime_data();
    void startTime();
    void spinners_data();
    void spinners();
    void everyWayOfClosingStores_data();
    void everyWayOfClosingStores();
    void badColourKeepsTheDialogOpen();
    void pageChoice();
    void startAndProgShowOneDialog();
    void endingDropsTheEdits();
    void resizeNeitherMovesNorStretches();

    void pickedFileIsStoredWithItsDirectory();
    void movingTheDirectoryStoresTheMask();
    void untouchedFileControlsKeepTheFile();
    void listsOnlyOrdinaryVisibleFiles();
    void directoryListDrawsItsFolders();
    void directoryThatCannotBeEnteredIsReported();
    void storedDirectoryThatCannotBeEntered();
    void foldersAreEnteredAtTheFirstShow();
    void folderThatDoesNotAnswer();
    void enteringAFolderThatDoesNotAnswer();
    void driveBoxesMoveTheirLists();

private:
    void createWindows();
    QString storedValue(const QString& key, const QString& section = QStringLiteral("Options")) const;
    // Writes "key=value" entries of the Options section, or "Section/key=value" ones.
    void writeStore(const QStringList& values) const;
    static void doubleClickItem(QListWidget* list, const QString& text);
    // The root of the tree's file system as the directory lists hold it ("/", "C:/"), and
    // as their first entry shows it.
    QString root() const;
    QString rootText() const;
    // Where the program's lists start on a fresh store.
    static QString programDirectory();
    // A directory as the dialog stores it: in the system's own form.
    static QString stored(const QString& directory) { return QDir::toNativeSeparators(directory); }
    // A path in the program tree, so.
    QString inTree(const QString& below = QString()) const { return stored(m_tree->path() + below); }

    std::unique_ptr<StoreRoom> m_room;
    std::unique_ptr<ScopedRecordingPlatform> m_platform;
    std::unique_ptr<QTemporaryDir> m_tree;
    std::unique_ptr<TForm1> m_form1;
    std::unique_ptr<TForm4> m_form4;
};

void TestOptionsDialog::init()
{
    m_room = std::make_unique<StoreRoom>(SettingsTable::StoreName);
    m_platform = std::make_unique<ScopedRecordingPlatform>();
    (*m_platform)->now = QDateTime(QDate(2026, 12, 18), QTime(12, 0, 0));

    // A program tree: files in every letter case, a hidden file, a FIFO, sub-directories.
    m_tree = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tree->isValid());
    const QDir root(m_tree->path());
    for (const char* dir : { "zeta", "Alpha", ".git", "gone" })
        QVERIFY(root.mkdir(QLatin1String(dir)));
    for (const char* file : { "b.txt", "A.txt", "noext", ".hidden", "Alpha/inner.sh" }) {
        QFile f(root.filePath(QLatin1String(file)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
#ifdef Q_OS_WIN
    // Windows hides by the attribute, not by the leading dot: the dot names get it, as
    // they would there, and so do a folder and a file of ordinary names.
    QVERIFY(root.mkdir(QStringLiteral("Secret")));
    QVERIFY(QFile(root.filePath(QStringLiteral("secret.txt"))).open(QIODevice::WriteOnly));
    for (const char* hidden : { ".git", ".hidden", "Secret", "secret.txt" })
        QVERIFY(
            SetFileAttributesW(reinterpret_cast<const wchar_t*>(
                                   QDir::toNativeSeparators(root.filePath(QLatin1String(hidden))).utf16()),
                FILE_ATTRIBUTE_HIDDEN));
#endif
#ifdef Q_OS_LINUX
    // FIFOs, device links and symbolic links are of POSIX file systems.
    QCOMPARE(::mkfifo(QFile::encodeName(root.filePath("pipe")).constData(), 0600), 0);
    // Links to a device and to the FIFO are neither files nor directories; a link to a
    // directory is a directory.
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), root.filePath("device")));
    QVERIFY(QFile::link(root.filePath("pipe"), root.filePath("pipelink")));
    QVERIFY(QFile::link(root.filePath("zeta"), root.filePath("linked")));
#endif
}

void TestOptionsDialog::cleanup()
{
    m_form4.reset();
    m_form1.reset();
    m_tree.reset();
    m_platform.reset();
    m_room.reset();
}

void TestOptionsDialog::createWindows()
{
    m_form1 = std::make_unique<TForm1>();
    m_form4 = std::make_unique<TForm4>(OptionsTargets { m_form1->appearanceTargets(), &m_form1->schedule() });
    QCOMPARE(Form4, m_form4.get());
    // As the first show does; the checks below look at the lists without showing the dialog.
    m_form4->enterStoredDirectories();
}

QString TestOptionsDialog::storedValue(const QString& key, const QString& section) const
{
    const TRegIniFile store(SettingsTable::StoreName);
    return store.ReadString(section, key, QStringLiteral("<missing>"));
}

void TestOptionsDialog::writeStore(const QStringList& values) const
{
    for (const QString& value : values)
        m_room->write({ value.section(QLatin1Char('='), 0, 0).contains(QLatin1Char('/'))
                ? value
                : QLatin1String("Options/") + value });
}

QString TestOptionsDialog::root() const
{
#ifdef Q_OS_WIN
    return m_tree->path().left(3);
#else
    return QStringLiteral("/");
#endif
}

QString TestOptionsDialog::programDirectory()
{
#ifdef Q_OS_WIN
    return QStringLiteral("C:/");
#else
    return QStringLiteral("/");
#endif
}

QString TestOptionsDialog::rootText() const
{
    return QDir::toNativeSeparators(root());
}

void TestOptionsDialog::doubleClickItem(QListWidget* list, const QString& text)
{
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(text));
    const QPoint at = list->visualItemRect(found.first()).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

void TestOptionsDialog::layout()
{
    createWindows();
    TForm4& f = *m_form4;
    QCOMPARE(f.windowTitle(), QStringLiteral("Options"));
    QVERIFY(f.windowFlags() & Qt::WindowMinMaxButtonsHint);
    QVERIFY(!f.isVisible());
    QCOMPARE(f.font().pixelSize(), 11);
    QCOMPARE(f.windowIcon().pixmap(32).toImage().convertToFormat(QImage::Format_RGB32),
        QImage(QStringLiteral(":/images/icon.bmp")).convertToFormat(QImage::Format_RGB32));

    // Every control of the stored layout stands where the layout puts it, in the parent it
    // gives (labels keep their corner and size themselves to their text); the client area
    // moves into the scroll area.
    const QList<StoredControl> stored = storedLayout(QStringLiteral("Unit4.ui"));
    QVERIFY2(stored.size() > 20, "resources/Unit4.ui unread: is SOLVANE_SOURCE_DIR set?");
    QList<QWidget*> controls;
    for (const StoredControl& control : stored) {
        if (control.parent.isEmpty() || control.name == QLatin1String("clientArea"))
            continue;
        QWidget* widget = f.findChild<QWidget*>(control.name);
        QVERIFY2(widget, qPrintable(control.name));
        QVERIFY2(widget->parentWidget()->objectName() == control.parent, qPrintable(control.name));
        if (qobject_cast<QLabel*>(widget))
            QVERIFY2(widget->pos() == control.geometry.topLeft(), qPrintable(control.name));
        else
            QVERIFY2(widget->geometry() == control.geometry, qPrintable(control.name));
        controls << widget;
    }

    QStringList nodes;
    for (int i = 0; i < f.TreeView1->topLevelItemCount(); ++i) {
        nodes << f.TreeView1->topLevelItem(i)->text(0);
        QCOMPARE(f.TreeView1->topLevelItem(i)->childCount(), 0);
    }
    QCOMPARE(nodes, QStringList({ "General & Time", "Program", "About" }));
    QCOMPARE(f.TreeView1->indentation(), 19);
    QVERIFY(!f.Button1->isDefault() && !f.Button1->autoDefault());

    const QStringList colours { "Black", "Maroon", "Green", "Olive", "Navy", "Purple", "Teal", "Gray",
        "Silver", "Red", "Lime", "Yellow", "Blue", "Fuchsia", "Aqua", "White" };
    for (QComboBox* box : { f.ComboBox1, f.ComboBox2 }) {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        QCOMPARE(items, colours);
        QVERIFY(box->isEditable());
    }
    QCOMPARE(f.FilterComboBox1->count(), 1);
    QCOMPARE(f.FilterComboBox1->currentText(), QStringLiteral("All files (*.*)"));
    QCOMPARE(f.FilterComboBox1->mask(), QStringLiteral("*.*"));
    QVERIFY(!f.FilterComboBox1->isEditable());
    QCOMPARE(f.UpDown2->maximum(), 23);
    QCOMPARE(f.UpDown1->maximum(), 59);

    // Every caption fits the box the layout gives it.
    for (QLabel* label : { f.Label1, f.Label2, f.Label4, f.Label5, f.Label6 })
        QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()),
            qPrintable(label->objectName()));
    for (QGroupBox* box : { f.GroupBox3, f.GroupBox4 })
        QVERIFY2(
            box->width() > box->fontMetrics().horizontalAdvance(box->title()) + 16, qPrintable(box->title()));
    QVERIFY(f.Button1->width() > f.Button1->fontMetrics().horizontalAdvance(f.Button1->text()) + 8);
    for (const QString& node : nodes)
        QVERIFY(f.TreeView1->viewport()->width() > f.TreeView1->fontMetrics().horizontalAdvance(node) + 19);

    // Shown page by page, every control lies inside its parent and clear of its siblings.
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    for (int page = 0; page < f.TreeView1->topLevelItemCount(); ++page) {
        f.TreeView1->setCurrentItem(f.TreeView1->topLevelItem(page));
        f.TreeView1DblClick();
        QCoreApplication::processEvents();
        for (QWidget* control : std::as_const(controls)) {
            if (!control->isVisible())
                continue;
            QVERIFY2(control->parentWidget()->rect().contains(control->geometry()),
                qPrintable(control->objectName()));
            for (QWidget* other : std::as_const(controls)) {
                if (other != control && other->isVisible()
                    && other->parentWidget() == control->parentWidget())
                    QVERIFY2(!control->geometry().intersects(other->geometry()),
                        qPrintable(control->objectName() + QLatin1Char('/') + other->objectName()));
            }
        }
    }
    f.hide();

    // The tab order of the layout, page by page.
    const QStringList expected { "TreeView1", "Button1", "Edit1", "Edit2", "ComboBox1", "ComboBox2",
        "DirectoryListBox2", "DriveComboBox2", "DirectoryListBox1", "FileListBox1", "DriveComboBox1", "Edit3",
        "Edit4", "FilterComboBox1" };
    QStringList chain;
    QWidget* w = f.TreeView1;
    do {
        if (expected.contains(w->objectName()) && !chain.contains(w->objectName()))
            chain << w->objectName();
        w = w->nextInFocusChain();
    } while (w != f.TreeView1);
    QCOMPARE(chain, expected);
}

void TestOptionsDialog::freshStore()
{
    createWindows();
    TForm4& f = *m_form4;
    QCOMPARE(f.pos(), QPoint(0, 0));
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheet1);
    QCOMPARE(f.Edit2->text(), QStringLiteral("7"));
    QCOMPARE(f.Edit1->text(), QStringLiteral("0"));
    QCOMPARE(f.ComboBox1->currentText(), QStringLiteral("Lime"));
    QCOMPARE(f.ComboBox2->currentText(), QStringLiteral("Black"));
    QCOMPARE(f.DirectoryListBox1->directory(), programDirectory());
    QCOMPARE(f.FileListBox1->directory(), programDirectory());
    QCOMPARE(f.DirectoryListBox2->directory(), SettingsTable::defaultSkinDirectory());
    QVERIFY(f.Edit3->text().isEmpty());
    QVERIFY(f.Edit4->text().isEmpty());
    QVERIFY((*m_platform)->errors.isEmpty());
    // Loading writes nothing.
    QVERIFY(m_room->names().isEmpty());
}

void TestOptionsDialog::loadsTheStore()
{
    writeStore({ "hour=13", "min=45", "TextColor=yellow", "BackColor=Not a colour", "file=run.sh",
        "params=-v", "skindir=" + inTree("/zeta"), "dir=" + inTree("/"), "OptionsForm/top=40",
        "OptionsForm/left=30" });
    createWindows();
    TForm4& f = *m_form4;
    QCOMPARE(f.pos(), QPoint(30, 40));
    QCOMPARE(f.Edit2->text(), QStringLiteral("13"));
    QCOMPARE(f.Edit1->text(), QStringLiteral("45"));
    QCOMPARE(f.ComboBox1->currentText(), QStringLiteral("yellow"));
    QCOMPARE(f.ComboBox2->currentText(), QStringLiteral("Not a colour"));
    QCOMPARE(f.Edit3->text(), QStringLiteral("run.sh"));
    QCOMPARE(f.Edit4->text(), QStringLiteral("-v"));
    // The directory as the list reports it: without the trailing separator.
    QCOMPARE(f.DirectoryListBox1->directory(), m_tree->path());
    QCOMPARE(f.FileListBox1->directory(), m_tree->path());
    QCOMPARE(f.DirectoryListBox2->directory(), m_tree->path() + "/zeta");
}

// Start-up reads the values and reports what it cannot read, but builds no control: the
// first show builds them, with the values read then.
void TestOptionsDialog::controlsAreBuiltAtTheFirstShow()
{
    // The top cannot be read.
    writeStore({ "hour=13", "min=45", "TextColor=yellow", "BackColor=Red", "file=run.sh", "params=-v",
        "skindir=" + inTree("/zeta"), "dir=" + inTree(), "OptionsForm/top", "OptionsForm/left=30" });
    m_form1 = std::make_unique<TForm1>();
    QVERIFY((*m_platform)->errors.isEmpty());
    m_form4 = std::make_unique<TForm4>(m_form1->optionsTargets());
    TForm4& f = *m_form4;
    QCOMPARE((*m_platform)->errors, QStringList { "Invalid data type for 'top'" });
    QVERIFY(!f.isBuilt());
    QVERIFY(f.findChildren<QWidget*>().isEmpty());
    QCOMPARE(f.pos(), QPoint(30, 0));
    // A later edit of the store is not what the dialog shows.
    writeStore({ "hour=1", "min=2", "file=other" });

    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QVERIFY(f.isBuilt());
    QCOMPARE(f.pos(), QPoint(30, 0));
    QCOMPARE(f.windowTitle(), QStringLiteral("Options"));
    QCOMPARE(f.Edit2->text(), QStringLiteral("13"));
    QCOMPARE(f.Edit1->text(), QStringLiteral("45"));
    QCOMPARE(f.DirectoryListBox1->directory(), m_tree->path());
    QCOMPARE(f.FileListBox1->directory(), m_tree->path());
    QCOMPARE(f.DirectoryListBox2->directory(), m_tree->path() + "/zeta");
    QCOMPARE(f.ComboBox1->currentText(), QStringLiteral("yellow"));
    QCOMPARE(f.ComboBox2->currentText(), QStringLiteral("Red"));
    QCOMPARE(f.Edit3->text(), QStringLiteral("run.sh"));
    QCOMPARE(f.Edit4->text(), QStringLiteral("-v"));
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheet1);
    QCOMPARE(f.focusWidget(), f.TreeView1);
    // Reported at start-up only.
    QCOMPARE((*m_platform)->errors.size(), 1);
}

// Nothing closes the dialog before its first show, but a close then stores what the load
// read, as the controls would have held it.
void TestOptionsDialog::closeBeforeTheFirstShowStoresTheLoad()
{
    writeStore({ "hour=13", "min=45", "TextColor=Yellow", "BackColor=Red", "file=run.sh", "params=-v",
        "skindir=" + inTree("/zeta"), "dir=" + inTree("/missing"), "OptionsForm/top=40",
        "OptionsForm/left=30" });
    m_form1 = std::make_unique<TForm1>();
    m_form4 = std::make_unique<TForm4>(m_form1->optionsTargets());
    QVERIFY(m_form4->close());
    QVERIFY(!m_form4->isVisible());
    for (const auto& [key, value] : { std::pair { "hour", "13" }, { "min", "45" }, { "TextColor", "Yellow" },
             { "BackColor", "Red" }, { "file", "run.sh" }, { "params", "-v" } })
        QCOMPARE(storedValue(QLatin1String(key)), QLatin1String(value));
    QCOMPARE(storedValue("skindir"), inTree("/zeta"));
    QCOMPARE(storedValue("dir"), inTree("/missing"));
    QCOMPARE(storedValue("Left", "Optionsform"), QStringLiteral("30"));
    QCOMPARE(storedValue("Top", "Optionsform"), QStringLiteral("40"));
    QCOMPARE(m_form1->Start->text(), QStringLiteral("13:45"));
    QCOMPARE(m_form1->Prog->text(), QStringLiteral("run.sh -v"));
    // No folder was entered, so none was reported.
    QVERIFY((*m_platform)->errors.isEmpty());
}

void TestOptionsDialog::closeWritesTheKeysInOrder()
{
    createWindows();
    m_form4->show();
    QVERIFY(m_form4->close());
    QVERIFY(!m_form4->isVisible());
    // Every key in its own spelling, with its value.
    const QList<std::pair<QString, QString>> written { { "Optionsform/Left", "0" },
        { "Optionsform/Top", "0" }, { "Options/file", "" }, { "Options/params", "" },
        { "Options/dir", stored(programDirectory()) }, { "Options/hour", "7" }, { "Options/min", "0" },
        { "Options/BackColor", "Black" }, { "Options/TextColor", "Lime" },
        { "Options/skindir", stored(SettingsTable::defaultSkinDirectory()) } };
    QStringList names { "Options", "Optionsform" };
    for (const auto& [name, value] : written) {
        names << name;
        QCOMPARE(storedValue(name.section('/', 1), name.section('/', 0, 0)), value);
    }
    names.sort();
    QCOMPARE(m_room->names(), names);
#ifdef Q_OS_LINUX
    // The file holds them in the order written; the registry has no order of its own.
    QByteArray expected;
    QString section;
    for (const auto& [name, value] : written) {
        if (name.section('/', 0, 0) != section) {
            section = name.section('/', 0, 0);
            expected += '[' + section.toUtf8() + "]\n";
        }
        expected += name.section('/', 1).toUtf8() + "=\"" + value.toUtf8() + "\"\n";
    }
    // The room's file, in the XDG_CONFIG_HOME it set.
    QFile file(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(SettingsTable::StoreName));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), expected);
#endif
    QCOMPARE(m_form1->Start->text(), QStringLiteral("07:00"));
    QCOMPARE(m_form1->Prog->text(), QStringLiteral(" "));
    QCOMPARE(m_form1->schedule().hour().text(), QStringLiteral("07"));
    QCOMPARE(m_form1->schedule().minute().text(), QStringLiteral("00"));
    // The controls keep their texts.
    QCOMPARE(m_form4->Edit2->text(), QStringLiteral("7"));
    QVERIFY((*m_platform)->errors.isEmpty());
}

void TestOptionsDialog::startTime_data()
{
    QTest::addColumn<QString>("hour");
    QTest::addColumn<QString>("minute");
    QTest::addColumn<QString>("start");

    QTest::newRow("7 and 5") << "7"
                             << "5"
                             << "07:05";
    QTest::newRow("07 stays") << "07"
                              << "30"
                              << "07:30";
    QTest::newRow("empty hour") << ""
                                << "5"
                                << ":05";
    QTest::newRow("three digits stay") << "123"
                                       << "0"
                                       << "123:00";
    QTest::newRow("x as typed") << "x"
                                << "5"
                                << "0x:05";
}

void TestOptionsDialog::startTime()
{
    QFETCH(QString, hour);
    QFETCH(QString, minute);
    QFETCH(QString, start);
    createWindows();
    m_form4->show();
    m_form4->Edit2->setText(hour);
    m_form4->Edit1->setText(minute);
    m_form4->Edit3->setText(QStringLiteral("prog"));
    QVERIFY(m_form4->close());
    QCOMPARE(storedValue("hour"), hour);
    QCOMPARE(storedValue("min"), minute);
    QCOMPARE(m_form1->Start->text(), start);
    QCOMPARE(m_form1->schedule().startCaption(), start);

    // The tick compares with the new start time at once; a time that is no number never launches.
    (*m_platform)->now = QDateTime(QDate(2026, 12, 18), QTime(hour.toInt(), minute.toInt(), 0));
    m_form1->handleTick();
    QCoreApplication::sendPostedEvents(); // the tick's error is reported from the event loop
    const bool number = !hour.isEmpty() && hour != QLatin1String("x") && hour.toInt() < 24;
    QCOMPARE((*m_platform)->launches.size(), number ? 1 : 0);
    if (hour == QLatin1String("x"))
        QCOMPARE((*m_platform)->errors, QStringList({ "'0x' is not a valid integer value" }));
}

void TestOptionsDialog::spinners_data()
{
    QTest::addColumn<bool>("hourSpinner");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("result");

    QTest::newRow("hour up") << true << "7" << 1 << "8";
    QTest::newRow("hour 23 up stays") << true << "23" << 1 << "23";
    QTest::newRow("hour 0 down stays") << true << "0" << -1 << "0";
    QTest::newRow("leading zero dropped") << true << "07" << 1 << "8";
    QTest::newRow("beyond the range comes back") << true << "99" << -1 << "22";
    QTest::newRow("blanks around a number") << true << " 5 " << -1 << "4";
    QTest::newRow("abc steps from the last number") << true << "abc" << 1 << "13";
    QTest::newRow("empty steps from the last number") << true << "" << -1 << "11";
    QTest::newRow("minute 59 up stays") << false << "59" << 1 << "59";
    QTest::newRow("minute 0 down stays") << false << "0" << -1 << "0";
    QTest::newRow("minute up") << false << "30" << 1 << "31";
}

void TestOptionsDialog::spinners()
{
    QFETCH(bool, hourSpinner);
    QFETCH(QString, text);
    QFETCH(int, step);
    QFETCH(QString, result);
    writeStore({ "hour=12", "min=20" });
    createWindows();
    m_form4->show();
    QLineEdit* edit = hourSpinner ? m_form4->Edit2 : m_form4->Edit1;
    UpDownControl* spinner = hourSpinner ? m_form4->UpDown2 : m_form4->UpDown1;

    const QString stored = edit->text();
    // By the key, while the edit has the focus.
    edit->setText(text);
    edit->setFocus();
    QTest::keyClick(edit, step > 0 ? Qt::Key_Up : Qt::Key_Down);
    QCOMPARE(edit->text(), result);

    // By the arrow, from the same start.
    edit->setText(stored);
    edit->setText(text);
    const QList<QToolButton*> arrows = spinner->findChildren<QToolButton*>();
    QCOMPARE(arrows.size(), 2);
    QToolButton* arrow = nullptr;
    for (QToolButton* b : arrows)
        if (b->arrowType() == (step > 0 ? Qt::UpArrow : Qt::DownArrow))
            arrow = b;
    QVERIFY(arrow);
    QTest::mouseClick(arrow, Qt::LeftButton);
    QCOMPARE(edit->text(), result);
}

void TestOptionsDialog::everyWayOfClosingStores_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("Ok button") << 0;
    QTest::newRow("close of the window") << 1;
    QTest::newRow("window manager's close") << 2;
}

void TestOptionsDialog::everyWayOfClosingStores()
{
    QFETCH(int, way);
    createWindows();
    m_form4->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form4.get()));
    m_form4->move(50, 60);
    m_form4->Edit2->setText(QStringLiteral("9"));
    m_form4->Edit4->setText(QStringLiteral("a b"));
    m_form4->ComboBox1->setCurrentText(QStringLiteral("Red"));
    if (way == 0)
        QTest::mouseClick(m_form4->Button1, Qt::LeftButton);
    else if (way == 1)
        m_form4->close();
    else
        m_form4->windowHandle()->close();
    QTRY_VERIFY(!m_form4->isVisible());
    QCOMPARE(storedValue("hour"), QStringLiteral("9"));
    QCOMPARE(storedValue("params"), QStringLiteral("a b"));
    QCOMPARE(storedValue("Left", "OptionsForm"), QStringLiteral("50"));
    QCOMPARE(storedValue("Top", "OptionsForm"), QStringLiteral("60"));
    QCOMPARE(m_form1->Start->text(), QStringLiteral("09:00"));
    QCOMPARE(m_form1->Prog->text(), QStringLiteral(" a b"));
    QCOMPARE(m_form1->Time->fontColor(), QColor(255, 0, 0));
    // The dialog stays alive for the next showing, with its values.
    QVERIFY(Form4);
    QCOMPARE(m_form4->Edit2->text(), QStringLiteral("9"));
}

void TestOptionsDialog::badColourKeepsTheDialogOpen()
{
    createWindows();
    m_form4->show();
    m_form4->Edit2->setText(QStringLiteral("8"));
    m_form4->ComboBox1->setCurrentText(QStringLiteral("Yellow"));
    m_form4->ComboBox2->setCurrentText(QStringLiteral("Nope"));
    QVERIFY(!m_form4->close());
    QVERIFY(m_form4->isVisible());
    QCOMPARE((*m_platform)->errors, QStringList({ "'clNope' is not a valid integer value" }));
    // Steps before the colours are done: the store, the start time and the captions.
    QCOMPARE(storedValue("BackColor"), QStringLiteral("Nope"));
    QCOMPARE(storedValue("skindir"), stored(SettingsTable::defaultSkinDirectory()));
    QCOMPARE(m_form1->schedule().hour().text(), QStringLiteral("08"));
    QCOMPARE(m_form1->Start->text(), QStringLiteral("08:00"));
    QCOMPARE(m_form1->Start->fontColor(), QColor(255, 255, 0));
    QCOMPARE(m_form1->Start->color(), QColor(0, 0, 0));
    QCOMPARE(m_form1->Time->fontColor(), QColor(0, 255, 0));

    m_form4->ComboBox2->setCurrentText(QStringLiteral("Navy"));
    QVERIFY(m_form4->close());
    QVERIFY(!m_form4->isVisible());
    QCOMPARE((*m_platform)->errors.size(), 1);
    QCOMPARE(storedValue("BackColor"), QStringLiteral("Navy"));
    QCOMPARE(m_form1->Prog->color(), QColor(0, 0, 128));
}

void TestOptionsDialog::pageChoice()
{
    createWindows();
    TForm4& f = *m_form4;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QTreeWidget* tree = f.TreeView1;
    auto nodeCentre = [tree](int i) { return tree->visualItemRect(tree->topLevelItem(i)).center(); };

    // No node selected: the About page.
    QVERIFY(tree->selectedItems().isEmpty());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, QPoint(5, tree->viewport()->height() - 5));
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheet3);

    // A double click on a node shows its page; the others are hidden.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, nodeCentre(1));
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheet3);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, nodeCentre(1));
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheet2);
    QVERIFY(f.TabSheet2->isVisible() && !f.TabSheet1->isVisible() && !f.TabSheet3->isVisible());

    // The keyboard moves the selection but changes no page.
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Up);
    QVERIFY(tree->topLevelItem(0)->isSelected());
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheet2);

    // A double click beside the nodes goes by the selected node, by its position.
    tree->topLevelItem(0)->setText(0, QStringLiteral("Renamed"));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(5, tree->viewport()->height() - 5));
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, QPoint(5, tree->viewport()->height() - 5));
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheet1);

    // Shown again after a close, the dialog shows the page chosen last.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, nodeCentre(2));
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, nodeCentre(2));
    QVERIFY(f.close());
    m_form1->StartClick();
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheet3);
}

void TestOptionsDialog::startAndProgShowOneDialog()
{
    createWindows();
    m_form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form1.get()));
    m_form4->Edit2->setText(QStringLiteral("15"));
    QTest::mouseClick(m_form1->Start, Qt::LeftButton);
    QVERIFY(m_form4->isVisible());
    QCOMPARE(m_form4->windowModality(), Qt::NonModal);
    QVERIFY(!QApplication::activeModalWidget());
    QTest::mouseClick(m_form1->Prog, Qt::LeftButton);
    QTest::mouseClick(m_form1->Start, Qt::LeftButton);
    int dialogs = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        dialogs += qobject_cast<TForm4*>(w) != nullptr;
    QCOMPARE(dialogs, 1);
    // Nothing is reloaded by showing.
    QCOMPARE(m_form4->Edit2->text(), QStringLiteral("15"));

    // A minimized dialog comes back.
    m_form4->showMinimized();
    m_form1->ProgClick();
    QVERIFY(!m_form4->isMinimized());
    QVERIFY(m_form4->isVisible());
}

void TestOptionsDialog::endingDropsTheEdits()
{
    createWindows();
    m_form4->show();
    m_form4->Edit2->setText(QStringLiteral("3"));
    m_form4.reset();
    QVERIFY(!Form4);
    QVERIFY(m_room->names().isEmpty());
}

void TestOptionsDialog::resizeNeitherMovesNorStretches()
{
    createWindows();
    m_form4->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form4.get()));
    auto* scroll = m_form4->findChild<QScrollArea*>();
    QVERIFY(scroll);
    m_form4->resize(900, 700);
    QTest::qWait(20);
    QCOMPARE(m_form4->TreeView1->geometry(), QRect(16, 16, 177, 273));
    QCOMPARE(m_form4->PageControl1->geometry(), QRect(200, 14, 305, 276));
    QCOMPARE(m_form4->TreeView1->mapTo(m_form4.get(), QPoint(0, 0)), QPoint(16, 16));
    m_form4->resize(300, 200);
    QTest::qWait(20);
    QCOMPARE(m_form4->PageControl1->geometry(), QRect(200, 14, 305, 276));
    QVERIFY(scroll->horizontalScrollBar()->maximum() > 0);
    QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
}

void TestOptionsDialog::pickedFileIsStoredWithItsDirectory()
{
    writeStore({ "dir=" + inTree(), "file=old" });
    createWindows();
    TForm4& f = *m_form4;
    f.show();
    QCOMPARE(f.Edit3->text(), QStringLiteral("old"));
    const QList<QListWidgetItem*> found = f.FileListBox1->findItems("b.txt", Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    QTest::mouseClick(f.FileListBox1->viewport(), Qt::LeftButton, {},
        f.FileListBox1->visualItemRect(found.first()).center());
    QCOMPARE(f.Edit3->text(), QStringLiteral("b.txt"));
    QCOMPARE(f.Edit3->selectedText(), QStringLiteral("b.txt"));
    // Typing into the File edit changes nothing in the lists.
    QTest::keyClicks(f.Edit3, "typed");
    QCOMPARE(f.FileListBox1->selectedItems().first()->text(), QStringLiteral("b.txt"));
    f.FileListBox1->setCurrentRow(0);
    QCOMPARE(f.Edit3->text(), QStringLiteral("A.txt"));
    // Choosing the filter's only entry changes nothing: its mask is the one in force.
    f.FilterComboBox1->activated(0);
    QCOMPARE(f.Edit3->text(), QStringLiteral("A.txt"));
    QVERIFY(f.close());
    QCOMPARE(storedValue("file"), QStringLiteral("A.txt"));
    QCOMPARE(storedValue("dir"), inTree());
}

void TestOptionsDialog::movingTheDirectoryStoresTheMask()
{
    writeStore({ "dir=" + inTree(), "file=old" });
    createWindows();
    TForm4& f = *m_form4;
    f.show();
    doubleClickItem(f.DirectoryListBox1, QStringLiteral("Alpha"));
    QCOMPARE(f.DirectoryListBox1->directory(), m_tree->path() + "/Alpha");
    QCOMPARE(f.FileListBox1->directory(), m_tree->path() + "/Alpha");
    QCOMPARE(f.FileListBox1->count(), 1);
    QCOMPARE(f.Edit3->text(), QStringLiteral("*.*"));
    QCOMPARE(f.Edit3->selectedText(), QStringLiteral("*.*"));

    // Enter on an entry of the path goes back up.
    const QString treeName = QFileInfo(m_tree->path()).fileName();
    f.DirectoryListBox1->setCurrentItem(f.DirectoryListBox1->findItems(treeName, Qt::MatchExactly).first());
    f.DirectoryListBox1->setFocus();
    QTest::keyClick(f.DirectoryListBox1, Qt::Key_Return);
    QCOMPARE(f.DirectoryListBox1->directory(), m_tree->path());
    // A single click only selects.
    const QList<QListWidgetItem*> zeta = f.DirectoryListBox1->findItems("zeta", Qt::MatchExactly);
    QTest::mouseClick(f.DirectoryListBox1->viewport(), Qt::LeftButton, {},
        f.DirectoryListBox1->visualItemRect(zeta.first()).center());
    QCOMPARE(f.DirectoryListBox1->directory(), m_tree->path());

    QVERIFY(f.close());
    QCOMPARE(storedValue("file"), QStringLiteral("*.*"));
    QCOMPARE(storedValue("dir"), inTree());
}

void TestOptionsDialog::untouchedFileControlsKeepTheFile()
{
    writeStore({ "dir=" + inTree(), "file=keep.sh" });
    createWindows();
    TForm4& f = *m_form4;
    f.show();
    QTreeWidget* tree = f.TreeView1;
    for (int page : { 1, 2, 0, 1 }) {
        const QPoint at = tree->visualItemRect(tree->topLevelItem(page)).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    }
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheet2);
    QVERIFY(f.close());
    QCOMPARE(storedValue("file"), QStringLiteral("keep.sh"));
    QCOMPARE(storedValue("dir"), inTree());
}

void TestOptionsDialog::listsOnlyOrdinaryVisibleFiles()
{
    writeStore({ "dir=" + inTree() });
    createWindows();
    QStringList files;
    for (int i = 0; i < m_form4->FileListBox1->count(); ++i)
        files << m_form4->FileListBox1->item(i)->text();
    QCOMPARE(files, QStringList({ "A.txt", "b.txt", "noext" }));

    // The path from the root down, then the sorted sub-directories without hidden ones.
    QStringList entries;
    for (int i = 0; i < m_form4->DirectoryListBox1->count(); ++i)
        entries << m_form4->DirectoryListBox1->item(i)->text();
    QStringList expected { rootText() };
    expected << m_tree->path().mid(root().size()).split('/', Qt::SkipEmptyParts) << "Alpha"
             << "gone";
#ifdef Q_OS_LINUX
    expected << "linked";
#endif
    expected << "zeta";
    QCOMPARE(entries, expected);
    QCOMPARE(m_form4->DirectoryListBox1->currentItem()->text(), QFileInfo(m_tree->path()).fileName());
}

// True when the picture appears, drawn over the colour, somewhere inside the area of the
// image. Its middle band is looked for: rows as high as the picture clip it at the edges.
static bool drawnWithin(const QImage& image, const QRect& area, const QPixmap& picture, const QColor& under)
{
    QImage whole(picture.size(), QImage::Format_ARGB32_Premultiplied);
    whole.fill(under);
    {
        QPainter painter(&whole);
        painter.drawPixmap(0, 0, picture);
    }
    const int edge = whole.height() / 4;
    const QImage expected = whole.copy(0, edge, whole.width(), whole.height() - 2 * edge);
    const QImage shot = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRect inside = area.intersected(shot.rect());
    for (int y = inside.top(); y + expected.height() <= inside.bottom() + 1; ++y)
        for (int x = inside.left(); x + expected.width() <= inside.right() + 1; ++x)
            if (shot.copy(x, y, expected.width(), expected.height()) == expected)
                return true;
    return false;
}

void TestOptionsDialog::directoryListDrawsItsFolders()
{
    // The folder pictures are fetched when the list is first painted, not when it is filled:
    // shown, the path has open folders and the sub-directories closed ones.
    writeStore({ "dir=" + inTree() });
    createWindows();
    TForm4& f = *m_form4;
    f.TreeView1->topLevelItem(1)->setSelected(true);
    f.TreeView1DblClick();
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    DirectoryListBox* list = f.DirectoryListBox1;
    const QImage shot = list->viewport()->grab().toImage();
    const int side = list->style()->pixelMetric(QStyle::PM_ListViewIconSize, nullptr, list);
    const QPixmap open = list->style()->standardIcon(QStyle::SP_DirOpenIcon, nullptr, list).pixmap(side);
    const QPixmap closed = list->style()->standardIcon(QStyle::SP_DirIcon, nullptr, list).pixmap(side);
    QVERIFY(open.toImage() != closed.toImage());
    const QColor base = list->palette().color(QPalette::Base);
    auto row = [list](const QString& text) {
        const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? QRect() : list->visualItemRect(found.first());
    };
    QVERIFY(drawnWithin(shot, row(rootText()), open, base));
    QVERIFY(!drawnWithin(shot, row(rootText()), closed, base));
    QVERIFY(drawnWithin(shot, row("Alpha"), closed, base));
    QVERIFY(drawnWithin(shot, row("zeta"), closed, base));
    QVERIFY(!drawnWithin(shot, row("zeta"), open, base));
    // The entry moved into draws the pictures of its new place.
    doubleClickItem(list, QStringLiteral("Alpha"));
    QCOMPARE(list->directory(), m_tree->path() + "/Alpha");
    const QImage moved = list->viewport()->grab().toImage();
    QVERIFY(drawnWithin(moved, row(rootText()), open, base));
}

void TestOptionsDialog::directoryThatCannotBeEnteredIsReported()
{
    writeStore({ "dir=" + inTree(), "file=keep.sh" });
    createWindows();
    TForm4& f = *m_form4;
    f.show();
    // Removed after the list was read.
    QVERIFY(QDir(m_tree->path()).rmdir("gone"));
    doubleClickItem(f.DirectoryListBox1, QStringLiteral("gone"));
    QCOMPARE((*m_platform)->errors.size(), 1);
    QVERIFY2(
        (*m_platform)->errors.first().contains(inTree("/gone")), qPrintable((*m_platform)->errors.first()));
    QCOMPARE(f.DirectoryListBox1->directory(), m_tree->path());
    QCOMPARE(f.FileListBox1->directory(), m_tree->path());
    QCOMPARE(f.Edit3->text(), QStringLiteral("keep.sh"));

#ifdef Q_OS_LINUX
    // Without the right to read it: POSIX modes, which do not stop root (Wine denies no
    // listing by a folder's Windows rights).
    if (::geteuid() != 0) {
        QVERIFY(QFile::setPermissions(m_tree->path() + "/zeta", {}));
        doubleClickItem(f.DirectoryListBox1, QStringLiteral("zeta"));
        QCOMPARE((*m_platform)->errors.size(), 2);
        QCOMPARE(f.DirectoryListBox1->directory(), m_tree->path());
        QFile::setPermissions(
            m_tree->path() + "/zeta", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
#endif
}

void TestOptionsDialog::foldersAreEnteredAtTheFirstShow()
{
    // Start-up does not wait on the folders, which may lie on a file system that does not
    // answer: the lists enter them when the dialog is first shown.
    writeStore({ "dir=" + inTree("/missing/deeper"), "skindir=" + inTree("/zeta"), "file=run.sh" });
    m_form1 = std::make_unique<TForm1>();
    m_form4 = std::make_unique<TForm4>(OptionsTargets { m_form1->appearanceTargets(), &m_form1->schedule() });
    TForm4& f = *m_form4;
    QVERIFY((*m_platform)->errors.isEmpty());
    // Building the controls enters no folder either.
    f.ensureBuilt();
    QVERIFY((*m_platform)->errors.isEmpty());
    QVERIFY(f.DirectoryListBox2->directory() != m_tree->path() + "/zeta");
    m_form4->show();
    QCOMPARE((*m_platform)->errors.size(), 1);
    QVERIFY((*m_platform)->errors[0].contains(stored("missing/deeper")));
    QCOMPARE(f.DirectoryListBox1->directory(), m_tree->path());
    QCOMPARE(f.DirectoryListBox2->directory(), m_tree->path() + "/zeta");
    // The file loaded after the folders stays, and the folder that cannot be entered is kept.
    QCOMPARE(f.Edit3->text(), QStringLiteral("run.sh"));
    QVERIFY(m_form4->close());
    QCOMPARE(storedValue("dir"), inTree("/missing/deeper"));
    QCOMPARE(storedValue("file"), QStringLiteral("run.sh"));
    // Once only.
    m_form4->show();
    QCOMPARE((*m_platform)->errors.size(), 1);
}

void TestOptionsDialog::folderThatDoesNotAnswer()
{
    // On a share that stopped answering: reported once, the list shows the nearest folder
    // that answers, and the stored text is kept.
    writeStore({ "skindir=" + inTree("/zeta") });
    (*m_platform)->silentPaths = QStringList { m_tree->path() + "/zeta" };
    createWindows();
    QCOMPARE((*m_platform)->errors.size(), 1);
    QVERIFY2((*m_platform)->errors[0].contains(inTree("/zeta") + "\": it does not answer"),
        qPrintable((*m_platform)->errors[0]));
    QCOMPARE(m_form4->DirectoryListBox2->directory(), m_tree->path());
    QVERIFY(m_form4->close());
    QCOMPARE(storedValue("skindir"), inTree("/zeta"));
}

void TestOptionsDialog::enteringAFolderThatDoesNotAnswer()
{
    // A folder of the list on a share that has stopped answering: entering it, from the
    // list or from the drive box, is reported as for a folder that cannot be read, and the
    // lists stay where they are.
    writeStore({ "dir=" + inTree(), "file=keep.sh" });
    createWindows();
    TForm4& f = *m_form4;
    f.show();
    const QString share = m_tree->path() + QLatin1String("/Alpha");
    (*m_platform)->silentPaths = QStringList { share };
    const QString report
        = QStringLiteral("Cannot open the directory \"%1\": it does not answer").arg(stored(share));
    doubleClickItem(f.DirectoryListBox1, QStringLiteral("Alpha"));
    QCOMPARE((*m_platform)->errors, QStringList { report });
    QCOMPARE(f.DirectoryListBox1->directory(), m_tree->path());
    QCOMPARE(f.FileListBox1->directory(), m_tree->path());
    QCOMPARE(f.Edit3->text(), QStringLiteral("keep.sh"));
    f.DriveComboBox1->setDrives({ { root(), QString() }, { share, QStringLiteral("share") } });
    f.DriveComboBox1->chooseDrive(1);
    QCOMPARE((*m_platform)->errors, QStringList({ report, report }));
    QCOMPARE(f.DirectoryListBox1->directory(), m_tree->path());
    // Its files, like those of a folder that cannot be read, are none.
    QCOMPARE(FileListBox::matchingFiles(share, QStringLiteral("*.*")), QStringList());
    (*m_platform)->silentPaths.clear();
    QCOMPARE(
        FileListBox::matchingFiles(share, QStringLiteral("*.*")), QStringList { QStringLiteral("inner.sh") });
}

void TestOptionsDialog::storedDirectoryThatCannotBeEntered()
{
    writeStore({ "dir=" + inTree("/missing/deeper"), "skindir=" + inTree("/b.txt"), "TextColor=Red",
        "BackColor=White", "file=run.sh", "params=p" });
    createWindows();
    TForm4& f = *m_form4;
    // Each is reported once; the lists show the nearest directory that can be entered.
    QCOMPARE((*m_platform)->errors.size(), 2);
    QVERIFY((*m_platform)->errors[0].contains(stored("missing/deeper")));
    QVERIFY((*m_platform)->errors[1].contains("b.txt"));
    QCOMPARE(f.DirectoryListBox1->directory(), m_tree->path());
    QCOMPARE(f.DirectoryListBox2->directory(), m_tree->path());
    // The later steps reached their controls: no layout text is left to be stored.
    QCOMPARE(f.ComboBox1->currentText(), QStringLiteral("Red"));
    QCOMPARE(f.ComboBox2->currentText(), QStringLiteral("White"));
    QCOMPARE(f.Edit3->text(), QStringLiteral("run.sh"));
    QCOMPARE(f.Edit4->text(), QStringLiteral("p"));

    // A close that did not move the lists keeps the stored directories (a drive that is
    // not mounted today is no reason to forget them); a move stores the new one.
    QVERIFY(f.close());
    QCOMPARE(storedValue(QStringLiteral("dir")), inTree("/missing/deeper"));
    QCOMPARE(storedValue(QStringLiteral("skindir")), inTree("/b.txt"));
    f.show();
    f.DirectoryListBox1->setDirectory(m_tree->path() + QLatin1String("/zeta"));
    QVERIFY(f.close());
    QCOMPARE(storedValue(QStringLiteral("dir")), inTree("/zeta"));
    QCOMPARE(storedValue(QStringLiteral("skindir")), inTree("/b.txt"));
}

void TestOptionsDialog::driveBoxesMoveTheirLists()
{
    writeStore({ "dir=" + inTree("/Alpha"), "file=inner.sh" });
    createWindows();
    TForm4& f = *m_form4;
    f.show();
    const QList<DriveComboBox::Drive> drives { { root(), "" }, { m_tree->path(), "tree" },
        { root() + "no/such/drive", "" } };
    for (DriveComboBox* box : { f.DriveComboBox1, f.DriveComboBox2 })
        box->setDrives(drives);
    QCOMPARE(f.DriveComboBox1->drive(), m_tree->path());
    QCOMPARE(f.DriveComboBox1->currentText(), inTree(" [tree]"));

    // Another drive: the list goes to its root, and the file list shows the mask.
    f.DriveComboBox1->chooseDrive(0);
    QCOMPARE(f.DirectoryListBox1->directory(), root());
    QCOMPARE(f.Edit3->text(), QStringLiteral("*.*"));
    // A drive that cannot be entered: reported, list and box stay.
    f.DriveComboBox1->chooseDrive(2);
    QCOMPARE((*m_platform)->errors.size(), 1);
    QCOMPARE(f.DirectoryListBox1->directory(), root());
    QCOMPARE(f.DriveComboBox1->drive(), root());

    // The skin page's drive box moves the skin directory list.
    f.DriveComboBox2->chooseDrive(1);
    QCOMPARE(f.DirectoryListBox2->directory(), m_tree->path());
    QVERIFY(f.close());
    QCOMPARE(storedValue("skindir"), inTree());
    QCOMPARE(storedValue("dir"), rootText());
    QCOMPARE(storedValue("file"), QStringLiteral("*.*"));

    const QList<DriveComboBox::Drive> real = platform().mountedDrives();
    QVERIFY(!real.isEmpty());
#ifdef Q_OS_WIN
    // The machine's drives: the roots of its drive letters, in their order, the tree's among them.
    QStringList roots;
    for (const DriveComboBox::Drive& d : real) {
        QVERIFY2(d.root.size() == 3 && d.root.at(0).isUpper() && d.root.mid(1) == ":/", qPrintable(d.root));
        roots << d.root;
    }
    QStringList sorted = roots;
    sorted.sort();
    QCOMPARE(roots, sorted);
    QVERIFY2(roots.contains(root()), qPrintable(roots.join(' ')));
#else
    // The machine's drives: the root first, no pseudo file systems.
    QCOMPARE(real.first().root, QStringLiteral("/"));
    for (const DriveComboBox::Drive& d : real)
        QVERIFY2(!d.root.startsWith("/proc") && !d.root.startsWith("/sys"), qPrintable(d.root));
#endif
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    initApplication();
    TestOptionsDialog test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_optionsdialog.moc"

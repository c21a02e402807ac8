// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "options/Unit4.h"

#include "platform/Application.h"
#include "platform/image/BmpCheck.h"
#include "platform/Platform.h"
#include "platform/text/TimeFormat.h"
#include "platform/widgets/ClickTracker.h"
#include "platform/widgets/ControlAccessible.h"
#include "platform/widgets/DirectoryListBox.h"
#include "platform/widgets/DriveComboBox.h"
#include "platform/widgets/FileListBox.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/LabelControl.h"
#include "platform/widgets/UpDownControl.h"
#include "platform/widgets/WidgetFont.h"
#include "settings/Schedule.h"
#include "settings/Settings.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStackedLayout>
#include <utility>

TForm4* Form4 = nullptr;

using namespace SettingsTable;

namespace {

// The Options dialog is a dialog to assistive technology, though a plain widget here.
QAccessibleInterface* optionsAccessible(const QString& className, QObject* object)
{
    return className == QLatin1String("TForm4") ? windowAccessible(object, QAccessible::Dialog) : nullptr;
}

}

TForm4::TForm4(const OptionsTargets& targets, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , Ui::TForm4()
    , m_targets(targets)
{
    static const bool accessible = (QAccessible::installFactory(optionsAccessible), true);
    Q_UNUSED(accessible);
    Form4 = this;
    FormCreate();
}

void TForm4::ensureBuilt()
{
    if (isBuilt())
        return;
    setupUi(this);
    setWindowIcon(QIcon(QPixmap::fromImage(readOwnBitmap(QStringLiteral(":/images/icon.bmp")))));

    // The pages and the client area are built inside the window, so that their controls
    // take the window's font from the start (built without a parent, as a page of a page
    // control or the contents of a scroll area are, they would be laid out in the
    // application's font first and again in the window's); then they move to their places.
    for (QWidget* page : { TabSheet1, TabSheet2, TabSheet3 })
        PageControl1->addWidget(page);
    // A window made smaller than its contents scrolls.
    windowLayout->removeWidget(clientArea);
    scrollArea->setWidget(clientArea);

    // Labels size themselves to their text, keeping their top-left corner.
    for (QLabel* label : { Label1, Label2, Label4, Label5, Label6 })
        label->resize(label->sizeHint());
    // The pages sit inside the page control's frame, as with hidden tabs.
    PageControl1->layout()->setContentsMargins(2, 2, 2, 2);
    showPage(TabSheet1);

    // The bindings of the stored layout: spinners to their edits, the file chain, and
    // (our choice) the skin page's drive box to the skin directory list.
    UpDown2->setAssociate(Edit2);
    UpDown1->setAssociate(Edit1);
    DirectoryListBox1->setFileList(FileListBox1);
    FileListBox1->setFileEdit(Edit3);
    DriveComboBox1->setDirList(DirectoryListBox1);
    FilterComboBox1->setFileList(FileListBox1);
    DriveComboBox2->setDirList(DirectoryListBox2);
    // The layout's File text, which the binding above replaced by the mask.
    Edit3->setText(QStringLiteral("*.*"));

    connect(Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
    TreeView1->viewport()->installEventFilter(this);
    TreeView1->installEventFilter(this);
    // The scroll area that holds the pages is no stop of the Tab key; the tree has the
    // focus first.
    scrollArea->setFocusPolicy(Qt::NoFocus);
    TreeView1->setFocus();
    // The colour boxes keep what is typed, as typed: no completion from their items, and
    // Enter adds nothing to the list.
    for (QComboBox* box : { ComboBox1, ComboBox2 }) {
        box->setCompleter(nullptr);
        box->setInsertPolicy(QComboBox::NoInsert);
        // Their edit is a control of its own to assistive technology.
        box->lineEdit()->setAccessibleName(box->accessibleName());
    }
    // Assistive technology's action on a node (Qt's "toggle") only selects it: the node
    // selected without becoming the current one, as the keys and the mouse make it, shows
    // its page, as Enter does. Looked at once the selection has settled: a key changes the
    // selection just before the current node.
    connect(TreeView1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                const QList<QTreeWidgetItem*> selected = TreeView1->selectedItems();
                if (selected.size() == 1 && selected.first() != TreeView1->currentItem()) {
                    TreeView1->setCurrentItem(selected.first());
                    TreeView1DblClick();
                }
            },
            Qt::QueuedConnection);
    });

    giveLoadedTexts();
}

TForm4::~TForm4()
{
    if (Form4 == this)
        Form4 = nullptr;
}

void TForm4::setFontPixelSize(int pixels)
{
    ::setFontPixelSize(this, pixels);
}

// A read that fails is reported (once for the whole start-up) and gives its control the
// reader's default, so that no layout text survives to be stored over the user's setting
// by the next close. The window takes its position at once; the texts wait for the
// controls when they are not built yet.
void TForm4::FormCreate()
{
    const SettingsReader& read = m_targets.load;
    m_loaded.hour = read.textOrDefault(Hour);
    m_loaded.minute = read.textOrDefault(Min);
    move(x(), read.integerOrDefault(OptionsFormTop));
    move(read.integerOrDefault(OptionsFormLeft), y());
    m_loaded.dir = read.textOrDefault(Dir);
    m_loaded.skinDir = read.textOrDefault(SkinDir);
    m_loaded.textColor = read.textOrDefault(TextColor);
    m_loaded.backColor = read.textOrDefault(BackColor);
    m_loaded.file = read.textOrDefault(File);
    m_loaded.params = read.textOrDefault(Params);
    if (isBuilt())
        giveLoadedTexts();
}

// In the order of the load: the folders are only noted here (the first show enters them),
// and the File edit takes the stored file after the file list's binding wrote its mask.
void TForm4::giveLoadedTexts()
{
    const LoadedTexts loaded = std::exchange(m_loaded, {});
    Edit2->setText(loaded.hour);
    Edit1->setText(loaded.minute);
    m_storedDirectories = { { DirectoryListBox1, loaded.dir }, { DirectoryListBox2, loaded.skinDir } };
    for (const auto& [list, directory] : std::as_const(m_storedDirectories))
        m_keptDirectories.insert(list, directory);
    ComboBox1->setCurrentText(loaded.textColor);
    ComboBox2->setCurrentText(loaded.backColor);
    Edit3->setText(loaded.file);
    Edit4->setText(loaded.params);
}

void TForm4::enterStoredDirectories()
{
    ensureBuilt();
    const auto stored = std::exchange(m_storedDirectories, {});
    if (stored.isEmpty())
        return;
    // Entering the program's folder moves the file list, which puts its mask in the File
    // edit: the file loaded after the folders stays.
    const QString file = Edit3->text();
    for (const auto& [list, directory] : stored) {
        m_keptDirectories.remove(list);
        enterStoredDirectory(list, directory);
    }
    Edit3->setText(file);
}

void TForm4::enterStoredDirectory(DirectoryListBox* list, const QString& directory)
{
    // A folder on a file system that does not answer (a dead network share) is one that
    // cannot be entered.
    try {
        list->setDirectory(directory);
        return;
    } catch (...) {
        m_targets.load.reportCurrentException();
    }
    QString parent = DirectoryListBox::normalized(directory);
    while (!QDir(parent).isRoot()) {
        const QString up = QDir::cleanPath(parent + QLatin1String("/.."));
        if (up == parent)
            break;
        parent = up;
        try {
            list->setDirectory(parent);
            break;
        } catch (...) {
        }
    }
    m_keptDirectories.insert(list, directory);
    connect(
        list, &DirectoryListBox::directoryChanged, this, [this, list] { m_keptDirectories.remove(list); },
        Qt::SingleShotConnection);
}

QString TForm4::directoryToStore(const DirectoryListBox* list) const
{
    // Stored in the system's own form: "c:\Users" on Windows.
    return m_keptDirectories.value(list, platform().directoryText(list->directory()));
}

void TForm4::TreeView1DblClick()
{
    auto selected = [this](int position) {
        const QTreeWidgetItem* node = TreeView1->topLevelItem(position);
        return node && node->isSelected();
    };
    if (selected(0))
        showPage(TabSheet1);
    else if (selected(1))
        showPage(TabSheet2);
    else
        showPage(TabSheet3);
}

void TForm4::showPage(QWidget* page)
{
    PageControl1->setCurrentWidget(page);
    for (QWidget* sheet : { TabSheet1, TabSheet2, TabSheet3 })
        sheet->setVisible(sheet == page);
}

void TForm4::Button1Click()
{
    close();
}

void TForm4::FormClose()
{
    // A close before the first show stores the loaded values, as the controls hold them.
    ensureBuilt();
    write(OptionsFormLeft, x());
    write(OptionsFormTop, y());
    write(File, Edit3->text());
    write(Params, Edit4->text());
    write(Dir, directoryToStore(DirectoryListBox1));
    m_targets.schedule->setProgram(Edit3->text(), Edit4->text());
    write(Hour, Edit2->text());
    write(Min, Edit1->text());
    write(BackColor, ComboBox2->currentText());
    write(TextColor, ComboBox1->currentText());
    write(SkinDir, directoryToStore(DirectoryListBox2));
    const QString hour = readText(Hour, Edit2->text());
    const QString minute = readText(Min, Edit1->text());
    m_targets.schedule->setStartTime(hour, minute);
    ApplyAppearance(m_targets.appearance, ComboBox1->currentText(), ComboBox2->currentText());
}

void TForm4::setVisible(bool visible)
{
    // Built before the window is shown, so that the controls are laid out and shown with it.
    if (visible)
        ensureBuilt();
    QWidget::setVisible(visible);
}

void TForm4::showEvent(QShowEvent* event)
{
    enterStoredDirectories();
    QWidget::showEvent(event);
}

void TForm4::closeEvent(QCloseEvent* event)
{
    try {
        FormClose();
    } catch (...) {
        event->ignore();
        reportCurrentException();
        return;
    }
    event->accept();
}

bool TForm4::eventFilter(QObject* watched, QEvent* event)
{
    // Enter or Space on the tree shows the selected node's page, as a double click does;
    // the arrow keys only move the selection.
    if (watched == TreeView1 && event->type() == QEvent::KeyPress
        && isActivationKey(static_cast<QKeyEvent*>(event))) {
        TreeView1DblClick();
        return true;
    }
    if (watched == TreeView1->viewport()) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            // The first click of the double click has selected the node under the mouse.
            TreeView1DblClick();
        } else if (event->type() == QEvent::MouseButtonPress) {
            // A click beside the nodes keeps the selection, as the tree of the original does.
            const auto* press = static_cast<QMouseEvent*>(event);
            if (!TreeView1->itemAt(press->position().toPoint()))
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

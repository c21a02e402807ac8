#pragma once

#include "appearance/Appearance.h"
#include "platform/Application.h"

#include <memory>
#include <QHash>
#include <QWidget>

class AboutPanel;
class DirectoryListBox;
class DriveComboBox;
class FileListBox;
class FilterComboBox;
class LabelControl;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class UpDownControl;

namespace Ui {
class TForm4;
}

// What a close of the dialog writes outside the store: the clock window's start-time and
// program captions, the controls ApplyAppearance paints, and the start hour and minute
// texts that the tick compares with.
struct OptionsTargets {
    LabelControl* Start = nullptr;
    LabelControl* Prog = nullptr;
    AppearanceTargets appearance;
    QString* AlarmHour = nullptr;
    QString* AlarmMinute = nullptr;
    // What the start-up has reported already; the load reports no text twice.
    ReportedTexts* startUpReports = nullptr;
};

// The Options dialog: start time, colours, skin directory and program line. Loaded once
// from the store when it is created; every close stores its values and applies them to
// the clock window, then hides it. It is not modal and has no Cancel.
class TForm4 : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int fontPixelSize READ fontPixelSize WRITE setFontPixelSize)
public:
    explicit TForm4(const OptionsTargets& targets, QWidget* parent = nullptr);
    ~TForm4() override;

    // The dialog's controls, by their designer names; the form owns them.
    QTreeWidget* TreeView1 = nullptr;
    QPushButton* Button1 = nullptr;
    QStackedWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QLineEdit* Edit2 = nullptr;
    UpDownControl* UpDown2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    UpDownControl* UpDown1 = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    DirectoryListBox* DirectoryListBox2 = nullptr;
    DriveComboBox* DriveComboBox2 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    DirectoryListBox* DirectoryListBox1 = nullptr;
    FileListBox* FileListBox1 = nullptr;
    DriveComboBox* DriveComboBox1 = nullptr;
    FilterComboBox* FilterComboBox1 = nullptr;
    QWidget* TabSheet3 = nullptr;
    // The About page's panel, a copy of the About window's with its own mail link.
    AboutPanel* Panel1 = nullptr;

    int fontPixelSize() const { return font().pixelSize(); }
    void setFontPixelSize(int pixels);

    void FormCreate();
    void TreeView1DblClick();
    void Button1Click();
    // Stores and applies; an error ends it at the failing step and reaches the caller.
    void FormClose();

protected:
    // Every way of closing runs FormClose; after an error the dialog stays open.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Enters a stored directory; when it cannot be entered, reports that once, enters the
    // nearest parent directory that can be, and keeps the stored text for the close until
    // the user moves the list (a drive that is not mounted today loses nothing).
    void enterStoredDirectory(DirectoryListBox* list, const QString& directory);
    // What the close stores for a directory list.
    QString directoryToStore(const DirectoryListBox* list) const;
    void showPage(QWidget* page);

    std::unique_ptr<Ui::TForm4> m_ui;
    OptionsTargets m_targets;
    QHash<const DirectoryListBox*, QString> m_keptDirectories;
};

// The Options dialog, assigned as soon as the instance exists.
extern TForm4* Form4;

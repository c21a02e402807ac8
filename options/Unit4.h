// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "appearance/Appearance.h"
#include "platform/Application.h"
#include "settings/Settings.h"

// Hidden from moc, which needs nothing of it: moc reads the form's header only when uic has
// written it by then, which in a parallel build varies, and what moc writes would vary with it.
#ifndef Q_MOC_RUN
#include "ui_Unit4.h"
#endif

#include <QHash>
#include <QWidget>

class Schedule;

// What a close of the dialog sets outside the store: the controls ApplyAppearance paints,
// and the clock window's schedule (its start time and program line, which the clock
// window's captions follow); and the reader of its load.
struct OptionsTargets {
    AppearanceTargets appearance;
    Schedule* schedule = nullptr;
    // The clock window hands in a reader with the start-up's memory of reported texts, so
    // the load reports no text twice.
    SettingsTable::SettingsReader load { SettingsTable::Reader::Dialog };
};

// The Options dialog: start time, colours, skin directory and program line. Loaded once
// from the store when it is created; every close stores its values and applies them to
// the clock window, then hides it. It is not modal and has no Cancel. The controls of its
// stored layout (TreeView1, Edit2, DirectoryListBox1 ...) are the members of its Ui base,
// by their designer names; the form owns them. The About page's Panel1 is a copy of the
// About window's panel, with its own mail link.
//
// Most runs never show the dialog, so its controls are built at its first show (or by
// ensureBuilt), not with the form: until then the members of the Ui base are null, and
// the values that the load read at start-up wait for them.
class TForm4 : public QWidget, public Ui::TForm4 {
    Q_OBJECT
    Q_PROPERTY(int fontPixelSize READ fontPixelSize WRITE setFontPixelSize)
public:
    explicit TForm4(const OptionsTargets& targets, QWidget* parent = nullptr);
    ~TForm4() override;

    int fontPixelSize() const { return font().pixelSize(); }
    void setFontPixelSize(int pixels);

    // Builds the controls of the stored layout and gives them the loaded values, once.
    // The first show does it; code that reaches a control of a dialog that may not have
    // been shown yet calls it first.
    void ensureBuilt();
    bool isBuilt() const { return TreeView1 != nullptr; }

    void FormCreate();
    // Enters the folders that FormCreate loaded into the two directory lists, once; the
    // first show does it, after building the controls. Start-up does not wait on them: they
    // may lie on a file system that does not answer. Until then a close stores the loaded
    // texts as they are.
    void enterStoredDirectories();
    void TreeView1DblClick();
    void Button1Click();
    // Stores and applies; an error ends it at the failing step and reaches the caller.
    void FormClose();

    void setVisible(bool visible) override;

protected:
    // Every way of closing runs FormClose; after an error the dialog stays open.
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The texts the load read for the controls, kept until the controls exist.
    struct LoadedTexts {
        QString hour, minute, dir, skinDir, textColor, backColor, file, params;
    };
    void giveLoadedTexts();
    // Enters a stored directory; when it cannot be entered, reports that once, enters the
    // nearest parent directory that can be, and keeps the stored text for the close until
    // the user moves the list (a drive that is not mounted today loses nothing).
    void enterStoredDirectory(DirectoryListBox* list, const QString& directory);
    // What the close stores for a directory list.
    QString directoryToStore(const DirectoryListBox* list) const;
    void showPage(QWidget* page);

    OptionsTargets m_targets;
    LoadedTexts m_loaded;
    QHash<const DirectoryListBox*, QString> m_keptDirectories;
    // The directory texts loaded by FormCreate, until enterStoredDirectories enters them.
    QList<std::pair<DirectoryListBox*, QString>> m_storedDirectories;
};

// The Options dialog, assigned as soon as the instance exists.
extern TForm4* Form4;

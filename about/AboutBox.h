// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

// Hidden from moc, which needs nothing of it: moc reads the form's header only when uic has
// written it by then, which in a parallel build varies, and what moc writes would vary with it.
#ifndef Q_MOC_RUN
#include "ui_AboutBox.h"
#endif

#include <QDialog>

// The About window: the About panel Panel1 and an OK button OKButton that closes it, the
// members of its Ui base. It is not modal, and closing it never ends the application.
class TAboutBox : public QDialog, public Ui::TAboutBox {
    Q_OBJECT
    Q_PROPERTY(int fontPixelSize READ fontPixelSize WRITE setFontPixelSize)
public:
    explicit TAboutBox(QWidget* parent = nullptr);
    ~TAboutBox() override;

    int fontPixelSize() const { return font().pixelSize(); }
    void setFontPixelSize(int pixels);

    void FormCreate();
    void OKButtonClick();
};

// The About window while it exists; the About command creates it.
extern TAboutBox* AboutBox;

// The About command: creates the About window on its first run, then shows it without
// making it modal and brings it in front of the application's other windows. The window
// lives until the application's message loop ends.
void showAboutBox();

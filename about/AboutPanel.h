// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

// Hidden from moc, which needs nothing of it: moc reads the form's header only when uic has
// written it by then, which in a parallel build varies, and what moc writes would vary with it.
#ifndef Q_MOC_RUN
#include "ui_AboutPanel.h"
#endif

#include <QFrame>

// The About panel: the clock picture, the product name and version, the author line, a
// short comment and a mail link (ProgramIcon, ProductName, Version, Copyright, Comments,
// RUrllabel1, the members of its Ui base). The About window and the Options dialog's
// About page each hold their own copy, with its own link.
class AboutPanel : public QFrame, public Ui::AboutPanel {
    Q_OBJECT
public:
    explicit AboutPanel(QWidget* parent = nullptr);
    ~AboutPanel() override;
};

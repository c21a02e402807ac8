// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "about/AboutPanel.h"

#include "platform/image/BmpCheck.h"
#include "platform/widgets/ImageControl.h"

// Builds the panel from its uic form, then loads the clock bitmap into ProgramIcon, which exists
// only after setupUi.
AboutPanel::AboutPanel(QWidget* parent)
    : QFrame(parent)
{
    setupUi(this);
    ProgramIcon->setPicture(readOwnBitmap(QStringLiteral(":/images/clock.bmp")));
}

AboutPanel::~AboutPanel() = default;

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "about/AboutBox.h"

#include "platform/widgets/WidgetFont.h"

#include <QCoreApplication>
#include <QPushButton>

TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
    FormCreate();
}

TAboutBox::~TAboutBox()
{
    if (AboutBox == this)
        AboutBox = nullptr;
}

void TAboutBox::setFontPixelSize(int pixels)
{
    ::setFontPixelSize(this, pixels);
}

// A fixed dialog frame with only a close box; closing it only takes it off the screen.
void TAboutBox::FormCreate()
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(298, 213);
    setAttribute(Qt::WA_QuitOnClose, false);
}

void TAboutBox::OKButtonClick()
{
    setResult(QDialog::Accepted);
    close();
}

void showAboutBox()
{
    if (!AboutBox) {
        AboutBox = new TAboutBox;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, AboutBox, [] { delete AboutBox; });
    }
    // A window the user has minimised comes back too: the command brings it to the front.
    AboutBox->setWindowState(AboutBox->windowState() & ~Qt::WindowMinimized);
    AboutBox->show();
    AboutBox->raise();
    AboutBox->activateWindow();
}

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "about/AboutBox.h"

#include "platform/widgets/ControlAccessible.h"
#include "platform/widgets/WidgetFont.h"

#include <QCoreApplication>
#include <QPushButton>

TAboutBox* AboutBox = nullptr;

namespace {

// A dialog, as Qt reads it too; closed, it reports nothing as showing.
QAccessibleInterface* aboutAccessible(const QString& className, QObject* object)
{
    return className == QLatin1String("TAboutBox") ? windowAccessible(object, QAccessible::Dialog) : nullptr;
}

}

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent)
{
    static const bool accessible = (QAccessible::installFactory(aboutAccessible), true);
    Q_UNUSED(accessible);
    setupUi(this);
    connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
    // The window opens on OK, so Enter closes it; Tab goes on to the mail link.
    OKButton->setFocus();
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
